// The interface's layer over the 3-D view, kept in a texture: each frame it is laid over the view as
// a few rectangles, and only the part of it where the painted interface changed since the last
// frame is drawn again. The heads-up display mostly stands still while the world moves behind it,
// and on a software renderer its thousands of blended triangles cost as much as half the world.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <vector>

namespace hh {

class UiLayer {
public:
    UiLayer() = default;
    ~UiLayer();
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

    /// Draws `list` over the bound framebuffer (`width` by `height` pixels) as Dear ImGui's OpenGL
    /// back end would, through the cache; `frame` gives the display's origin, size and pixel scale.
    /// Needs the ImGui context and its OpenGL back end started, and the OpenGL context current.
    void draw(const ImDrawList& list, const ImDrawData& frame, int width, int height);

    /// What the last call redrew into the cache, in framebuffer pixels from the top left (x, y,
    /// width, height); no area when nothing changed.
    struct Redrawn {
        int x = 0, y = 0, width = 0, height = 0;
    };
    const Redrawn& lastRedrawn() const { return m_redrawn; }

private:
    void ensureTarget(int width, int height);
    void rebuildCover(const ImDrawList& list, float scaleX, float scaleY);

    std::uint32_t m_fbo = 0, m_texture = 0, m_program = 0, m_vao = 0, m_buffer = 0;
    int m_width = 0, m_height = 0;
    bool m_valid = false; // the texture holds the last list
    std::vector<ImDrawVert> m_lastVertices;
    std::vector<ImDrawIdx> m_lastIndices;
    std::vector<ImDrawCmd> m_lastCommands;
    std::vector<float> m_cover; // the rectangles the layer is laid over the view with, two triangles each
    Redrawn m_redrawn;
};

} // namespace hh
