/*
 * Keeps the painted interface in a texture and blends that texture over the bound framebuffer each
 * frame. A draw call first makes sure the texture has the right size, then compares the new draw
 * list with copies of the last one to find a rectangle that bounds the change. Only that rectangle
 * is cleared and painted again through Dear ImGui's back end, after which the covering rectangles
 * and the copies are renewed. The last step draws those rectangles with the texture, and is all
 * that happens when nothing changed. The validity flag ties texture and copies together: while it
 * is false, the whole layer is redrawn.
 */
#include "platform/render/ui_layer.h"

#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace hh {

namespace {

// Smaller squares follow the interface more closely, so fewer empty pixels are blended, but they
// give more rectangles to draw.
constexpr int kCell = 32; // the layer is laid over the view in squares of this many pixels that it touches

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos, 0.0, 1.0); }
)";
// One texel per pixel, no filtering: the cheapest look-up there is. The texture holds colours already
// multiplied by their cover, as blending them in one by one leaves them.
const char* const kFragment = R"(#version 330 core
uniform sampler2D uLayer;
out vec4 fragColor;
void main() { fragColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy), 0); }
)";

// The caller owns the returned shader. On failure the shader is deleted before the throw, with the
// driver's log in the message.
GLuint compileStage(GLenum type, const char* source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        glDeleteShader(s);
        throw std::runtime_error(std::string("interface layer shader does not compile: ") + info);
    }
    return s;
}

// Compares bytes, so 0.0 and -0.0 count as different; that costs a redraw but never hides a
// change.
bool sameVertex(const ImDrawVert& a, const ImDrawVert& b) { return std::memcmp(&a, &b, sizeof(ImDrawVert)) == 0; }

// A command with a user callback never counts as the same, since its effect can't be told from the
// list; such a list is redrawn whole every frame.
bool sameCommands(const std::vector<ImDrawCmd>& a, const ImVector<ImDrawCmd>& b) {
    if (a.size() != static_cast<std::size_t>(b.Size)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const ImDrawCmd& x = a[i];
        const ImDrawCmd& y = b[static_cast<int>(i)];
        if (x.TextureId != y.TextureId || x.VtxOffset != y.VtxOffset || x.UserCallback || y.UserCallback ||
            std::memcmp(&x.ClipRect, &y.ClipRect, sizeof(ImVec4)) != 0)
            return false;
    }
    return true;
}

// Starts inside out, so the first point added sets all four sides and a rectangle given no points
// reports itself empty. A rectangle of zero width or height is not empty.
struct Rect {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void add(const ImVec2& p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    bool empty() const { return x1 < x0 || y1 < y0; }
};

/// Grows `out` by every triangle of the list that uses a vertex in [first, last).
template <class Commands, class Indices, class Vertices>
void addTrianglesTouching(const Commands& commands, int commandCount, const Indices& indices, const Vertices& vertices,
                          unsigned first, unsigned last, Rect& out) {
    for (int c = 0; c < commandCount; ++c) {
        const ImDrawCmd& cmd = commands[c];
        for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
            // Indices are relative to the command's vertex offset, while first and last are
            // positions in the whole vertex buffer, so the offset is added before comparing.
            const unsigned a = cmd.VtxOffset + indices[cmd.IdxOffset + i], b = cmd.VtxOffset + indices[cmd.IdxOffset + i + 1],
                           d = cmd.VtxOffset + indices[cmd.IdxOffset + i + 2];
            const auto in = [&](unsigned v) { return v >= first && v < last; };
            // One changed corner alters the whole triangle, so all three corners are added, the
            // unchanged ones too.
            if (!in(a) && !in(b) && !in(d)) continue;
            out.add(vertices[a].pos);
            out.add(vertices[b].pos);
            out.add(vertices[d].pos);
        }
    }
}

} // namespace

UiLayer::~UiLayer() {
    // The context may be gone already at exit; names of a dead context need no deleting.
    if (!m_program) return;
    // The program stands for all five names, because ensureTarget makes the others right after it.
    glDeleteProgram(m_program);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_buffer);
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteTextures(1, &m_texture);
}

void UiLayer::ensureTarget(int width, int height) {
    if (!m_program) {
        // Both stages compile before m_program is set, so a throw leaves it zero and the next call
        // starts the set-up again.
        const GLuint vs = compileStage(GL_VERTEX_SHADER, kVertex), fs = compileStage(GL_FRAGMENT_SHADER, kFragment);
        m_program = glCreateProgram();
        glAttachShader(m_program, vs);
        glAttachShader(m_program, fs);
        glLinkProgram(m_program);
        // Attached shaders live on until the program goes, so they can be given up here.
        glDeleteShader(vs);
        glDeleteShader(fs);
        glGenVertexArrays(1, &m_vao);
        glGenBuffers(1, &m_buffer);
        // The vertex array records the buffer and the layout, two floats per corner, so drawing
        // only has to bind it.
        glBindVertexArray(m_vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray(0);
        glGenFramebuffers(1, &m_fbo);
        glGenTextures(1, &m_texture);
    }
    if (width == m_width && height == m_height) return;
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and this texture has none; without this it
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    m_width = width;
    m_height = height;
    // New storage has undefined contents, so the next comparison must be skipped and everything
    // painted.
    m_valid = false;
}

void UiLayer::rebuildCover(const ImDrawList& list, float scaleX, float scaleY) {
    // Rounds up so that a partial square at the edge counts: 1920 by 1080 gives 60 columns and 34
    // rows, the last row reaching past the screen to 1088.
    const int cols = (m_width + kCell - 1) / kCell, rows = (m_height + kCell - 1) / kCell;
    std::vector<unsigned char> touched(static_cast<std::size_t>(cols * rows), 0);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
            Rect r;
            for (unsigned k = 0; k < 3; ++k) r.add(list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)])].pos);
            // A triangle shows only inside its command's clip rectangle, so the rest of its bounds
            // must not mark squares.
            r.x0 = std::max(r.x0, cmd.ClipRect.x);
            r.y0 = std::max(r.y0, cmd.ClipRect.y);
            r.x1 = std::min(r.x1, cmd.ClipRect.z);
            r.y1 = std::min(r.y1, cmd.ClipRect.w);
            if (r.empty()) continue;
            // The extra pixel allows for smoothed edges. Bounds from 64 to 95.5 pixels become 63
            // and 97, which mark columns 1 to 3.
            const int c0 = std::clamp(static_cast<int>(std::floor(r.x0 * scaleX - 1.0f)) / kCell, 0, cols - 1);
            const int c1 = std::clamp(static_cast<int>(std::ceil(r.x1 * scaleX + 1.0f)) / kCell, 0, cols - 1);
            const int r0 = std::clamp(static_cast<int>(std::floor(r.y0 * scaleY - 1.0f)) / kCell, 0, rows - 1);
            const int r1 = std::clamp(static_cast<int>(std::ceil(r.y1 * scaleY + 1.0f)) / kCell, 0, rows - 1);
            for (int y = r0; y <= r1; ++y)
                std::fill_n(touched.begin() + y * cols + c0, c1 - c0 + 1, static_cast<unsigned char>(1));
        }
    }
    m_cover.clear();
    // Squares that stick out past the right edge are cut to it, so the result stays within -1 to
    // 1.
    const auto ndcX = [&](int px) { return 2.0f * static_cast<float>(std::min(px, m_width)) / static_cast<float>(m_width) - 1.0f; };
    // Rows count from the top of the screen; OpenGL's from the bottom.
    const auto ndcY = [&](int py) { return 1.0f - 2.0f * static_cast<float>(std::min(py, m_height)) / static_cast<float>(m_height); };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols;) {
            if (!touched[static_cast<std::size_t>(y * cols + x)]) {
                ++x;
                continue;
            }
            // Joins neighbouring touched squares of a row: columns 2 to 4 become one rectangle
            // from pixel 64 to 160. Rectangles must not overlap, or the layer would be blended
            // twice there.
            int end = x;
            while (end < cols && touched[static_cast<std::size_t>(y * cols + end)]) ++end;
            const float l = ndcX(x * kCell), r = ndcX(end * kCell), t = ndcY(y * kCell), b = ndcY((y + 1) * kCell);
            m_cover.insert(m_cover.end(), {l, t, r, t, r, b, l, t, r, b, l, b});
            x = end;
        }
    }
}

void UiLayer::draw(const ImDrawList& list, const ImDrawData& frame, int width, int height) {
    // Reset first, so that lastRedrawn reports no area on the early return and on an unchanged
    // frame.
    m_redrawn = {};
    if (list.VtxBuffer.Size == 0 || width <= 0 || height <= 0) {
        // The copies are left as they are, but the next list that has something to draw is painted
        // whole.
        m_valid = false;
        return;
    }
    // Must come before the validity test below, since a change of size clears the flag.
    ensureTarget(width, height);
    const ImVec2 scale = frame.FramebufferScale, origin = frame.DisplayPos;

    // What changed: the vertices between the longest common start and end of this list and the last.
    Rect dirty;
    const auto vertexCount = static_cast<unsigned>(list.VtxBuffer.Size);
    const auto lastCount = static_cast<unsigned>(m_lastVertices.size());
    if (!m_valid || !sameCommands(m_lastCommands, list.CmdBuffer)) {
        dirty = {origin.x, origin.y, origin.x + frame.DisplaySize.x, origin.y + frame.DisplaySize.y};
    } else {
        unsigned prefix = 0;
        const unsigned shorter = std::min(vertexCount, lastCount);
        while (prefix < shorter && sameVertex(list.VtxBuffer[static_cast<int>(prefix)], m_lastVertices[prefix])) ++prefix;
        // Stops where the common start ends, so no vertex is counted twice. With 100 old vertices
        // and 4 new ones put in at 40, the start is 40 and the end 60, leaving 40 to 44 in the new
        // list and nothing in the old.
        unsigned suffix = 0;
        while (suffix < shorter - prefix &&
               sameVertex(list.VtxBuffer[static_cast<int>(vertexCount - 1 - suffix)], m_lastVertices[lastCount - 1 - suffix]))
            ++suffix;
        const bool sameIndices = static_cast<std::size_t>(list.IdxBuffer.Size) == m_lastIndices.size() &&
                                 std::equal(m_lastIndices.begin(), m_lastIndices.end(), list.IdxBuffer.Data);
        // The same vertices joined differently leave no changed range to look up, so the whole
        // display counts as changed.
        if (prefix == vertexCount && vertexCount == lastCount && !sameIndices) {
            dirty = {origin.x, origin.y, origin.x + frame.DisplaySize.x, origin.y + frame.DisplaySize.y};
        } else if (prefix < vertexCount || prefix < lastCount) {
            // Both lists are searched: the new one for where things are now, the old one for where
            // they were and must be wiped.
            addTrianglesTouching(list.CmdBuffer, list.CmdBuffer.Size, list.IdxBuffer, list.VtxBuffer, prefix, vertexCount - suffix, dirty);
            addTrianglesTouching(m_lastCommands, static_cast<int>(m_lastCommands.size()), m_lastIndices, m_lastVertices, prefix,
                                 lastCount - suffix, dirty);
        }
    }

    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    if (!dirty.empty()) {
        // In framebuffer pixels from the top left, a pixel wider all round for smoothed edges.
        const int x0 = std::clamp(static_cast<int>(std::floor((dirty.x0 - origin.x) * scale.x)) - 2, 0, width);
        // With scale 2 and origin 0, a top of 10.4 becomes 20.8, is floored to 20 and widened to
        // 18.
        const int y0 = std::clamp(static_cast<int>(std::floor((dirty.y0 - origin.y) * scale.y)) - 2, 0, height);
        const int x1 = std::clamp(static_cast<int>(std::ceil((dirty.x1 - origin.x) * scale.x)) + 2, 0, width);
        const int y1 = std::clamp(static_cast<int>(std::ceil((dirty.y1 - origin.y) * scale.y)) + 2, 0, height);
        if (x1 > x0 && y1 > y0) {
            m_redrawn = {x0, y0, x1 - x0, y1 - y0};
            glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
            glViewport(0, 0, width, height);
            glEnable(GL_SCISSOR_TEST);
            // OpenGL counts rows from the bottom: at height 720, rows 100 to 140 from the top
            // start at 580. The scissor also keeps the clear from wiping the unchanged part.
            glScissor(x0, height - y1, x1 - x0, y1 - y0);
            // Painting onto transparent black is what leaves colours multiplied by their cover;
            // old pixels left here would show through the new ones.
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            // The list again, each command cut to the changed part (the back end sets its own scissor).
            ImDrawList* copy = list.CloneOutput();
            // Clip rectangles are in ImGui's units, so the pixel bounds are turned back by the
            // scale and origin. Commands wholly outside end up with an inverted rectangle and draw
            // nothing.
            const ImVec4 cut(origin.x + static_cast<float>(x0) / scale.x, origin.y + static_cast<float>(y0) / scale.y,
                             origin.x + static_cast<float>(x1) / scale.x, origin.y + static_cast<float>(y1) / scale.y);
            for (ImDrawCmd& cmd : copy->CmdBuffer) {
                cmd.ClipRect = ImVec4(std::max(cmd.ClipRect.x, cut.x), std::max(cmd.ClipRect.y, cut.y),
                                      std::min(cmd.ClipRect.z, cut.z), std::min(cmd.ClipRect.w, cut.w));
            }
            // Keeps the frame's origin, size and scale, but the counts must describe the single
            // list passed.
            ImDrawData data = frame;
            data.CmdLists = &copy;
            data.CmdListsCount = 1;
            data.TotalVtxCount = copy->VtxBuffer.Size;
            data.TotalIdxCount = copy->IdxBuffer.Size;
            ImGui_ImplOpenGL3_RenderDrawData(&data);
            IM_DELETE(copy);
            // The layer below must land on the caller's framebuffer, not in its own texture.
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        }
        // Uses the whole list, since the cover is built afresh and not patched.
        rebuildCover(list, scale.x, scale.y);
        m_lastVertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
        m_lastIndices.assign(list.IdxBuffer.begin(), list.IdxBuffer.end());
        m_lastCommands.assign(list.CmdBuffer.begin(), list.CmdBuffer.end());
        m_valid = true;
    }

    if (m_cover.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // The texture's colours already include their cover, so they are added unscaled: half-covered
    // white, 0.5 with alpha 0.5, over 0.2 gives 0.5 + 0.2 * 0.5 = 0.6.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glUniform1i(glGetUniformLocation(m_program, "uLayer"), 0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    const auto bytes = static_cast<GLsizeiptr>(m_cover.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, m_cover.data(), GL_STREAM_DRAW);
    // Two floats make one corner, so each rectangle's twelve floats draw six vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_cover.size() / 2));
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
}

} // namespace hh
