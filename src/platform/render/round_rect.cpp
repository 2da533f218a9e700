/*
 * Builds a filled rounded rectangle as one small triangle mesh and appends it to an ImGui draw
 * list. The fill first walks the outline clockwise on screen from the top-left corner, collecting
 * rim points and their outward directions. From that rim it makes the faded edge and a fan for
 * each rounded corner, then adds up to seven rectangles that share edges with the fans. Nothing
 * reaches the list until the mesh is complete, when write() reserves the space and copies it over.
 * Fills with too little rounding, or with rounding turned off, skip all this and become plain
 * rectangles.
 */
#include "platform/render/round_rect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace hh {

namespace {

// Points and colours run in parallel, one colour per point. Indices come in threes and count from
// this mesh's own first point; write() shifts them to their place in the list.
struct Mesh {
    void clear() {
        points.clear();
        colors.clear();
        indices.clear();
    }
    std::vector<ImVec2> points;
    std::vector<ImU32> colors;
    std::vector<unsigned> indices;

    unsigned add(const ImVec2& p, ImU32 c) {
        points.push_back(p);
        colors.push_back(c);
        return static_cast<unsigned>(points.size() - 1);
    }
    void triangle(unsigned a, unsigned b, unsigned c) { indices.insert(indices.end(), {a, b, c}); }
    /// A rectangle, less the part of it inside `hidden` (when it has an area).
    void rect(float x0, float y0, float x1, float y1, ImU32 c, const ImVec4& hidden) {
        // The part of `hidden` that lies within this rectangle. The default of all zeros always
        // comes out without width here, so nothing is cut away.
        const float hx0 = std::max(x0, hidden.x), hy0 = std::max(y0, hidden.y);
        const float hx1 = std::min(x1, hidden.z), hy1 = std::min(y1, hidden.w);
        if (hx1 <= hx0 || hy1 <= hy0) {
            rect(x0, y0, x1, y1, c);
            return;
        }
        // Full-width strips above and below the hole, then the pieces left and right of it, none
        // overlapping, since a translucent colour would otherwise blend twice. A 100 by 50
        // rectangle with a hole from (10, 10) to (90, 40) gives two strips of 100 by 10 and two
        // pieces of 10 by 30; pieces without area are dropped by the other overload.
        rect(x0, y0, x1, hy0, c);
        rect(x0, hy1, x1, y1, c);
        rect(x0, hy0, hx0, hy1, c);
        rect(hx1, hy0, x1, hy1, c);
    }
    void rect(float x0, float y0, float x1, float y1, ImU32 c) {
        if (x1 <= x0 || y1 <= y0) return;
        const unsigned i = add({x0, y0}, c);
        add({x1, y0}, c);
        add({x1, y1}, c);
        add({x0, y1}, c);
        triangle(i, i + 1, i + 2);
        triangle(i, i + 2, i + 3);
    }
};

void write(ImDrawList& list, const Mesh& m) {
    if (m.indices.empty()) return;
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    list.PrimReserve(static_cast<int>(m.indices.size()), static_cast<int>(m.points.size()));
    // Read after PrimReserve, which may begin a new vertex offset and reset this index to 0, and
    // before PrimWriteVtx, which advances it.
    const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    for (std::size_t i = 0; i < m.points.size(); ++i) list.PrimWriteVtx(m.points[i], uv, m.colors[i]);
    for (unsigned i : m.indices) list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
}

constexpr int kMaxSteps = 12;

/// Directions round a quarter circle from +X to +Y in `steps` equal steps, its ends exactly on the axes.
const ImVec2* quarter(int steps) {
    static const auto table = [] {
        std::array<std::array<ImVec2, kMaxSteps + 1>, kMaxSteps + 1> t{};
        for (int n = 1; n <= kMaxSteps; ++n) {
            for (int i = 0; i <= n; ++i) {
                const float angle = 1.57079633f * static_cast<float>(i) / static_cast<float>(n);
                t[n][i] = ImVec2(std::cos(angle), std::sin(angle));
            }
            // The computed cosine of a quarter turn is not exactly zero in floats, so the ends are
            // set by hand to line up with the straight sides.
            t[n][0] = ImVec2(1.0f, 0.0f);
            t[n][n] = ImVec2(0.0f, 1.0f);
        }
        return t;
    }();
    return table[static_cast<std::size_t>(steps)].data();
}

/// Reused from call to call: the interface fills some hundred of these a frame.
struct Scratch {
    Mesh mesh;
    std::vector<unsigned> rim, fringe;
    std::vector<ImVec2> out; // each rim point's outward direction
};

} // namespace

// Leaves out the whole rows that hold the corners, and a pixel at each side. A 100 by 60 rectangle
// at the origin with rounding 8 gives (1, 9, 99, 51). One too low for its rounding gives a bottom
// above its top, which Mesh::rect treats as nothing hidden.
ImVec4 coveredInside(const ImVec2& min, const ImVec2& max, float rounding) {
    const float r = std::max(0.0f, std::min({rounding, 0.5f * (max.x - min.x), 0.5f * (max.y - min.y)})) + 1.0f;
    return {min.x + 1.0f, min.y + r, max.x - 1.0f, max.y - r};
}

void fillRoundRect(ImDrawList& list, const ImVec2& a, const ImVec2& b, ImU32 color, float rounding, ImDrawFlags flags,
                   const ImVec4& hidden) {
    if ((color & IM_COL32_A_MASK) == 0) return;
    // RoundCornersNone is a bit of its own within the mask, so asking for no rounding is not
    // mistaken for naming no corner.
    if ((flags & ImDrawFlags_RoundCornersMask_) == 0) flags |= ImDrawFlags_RoundCornersAll;
    const float w = b.x - a.x, h = b.y - a.y;
    // Keeps at least two pixels between opposite corners, so the bands below never turn inside
    // out: 40 by 20 with rounding 16 gets a radius of 9.
    const float r = std::min({rounding, 0.5f * w - 1.0f, 0.5f * h - 1.0f});
    if (r < 0.5f || (flags & ImDrawFlags_RoundCornersMask_) == ImDrawFlags_RoundCornersNone) {
        thread_local Mesh plain;
        plain.clear();
        plain.rect(a.x, a.y, b.x, b.y, color, hidden);
        write(list, plain);
        return;
    }
    const bool round[4] = {(flags & ImDrawFlags_RoundCornersTopLeft) != 0, (flags & ImDrawFlags_RoundCornersTopRight) != 0,
                           (flags & ImDrawFlags_RoundCornersBottomRight) != 0,
                           (flags & ImDrawFlags_RoundCornersBottomLeft) != 0};
    // The rim is smoothed over one pixel across the edge, as ImGui's own fills are.
    const bool smooth = (list.Flags & ImDrawListFlags_AntiAliasedFill) != 0;
    // The rim lies this far inside the true edge and the fringe as far outside it, so the fade is
    // centred on the edge.
    const float half = smooth ? 0.5f * list._FringeScale : 0.0f;
    // The same colour with zero alpha, so only the opacity changes across the fringe and no dark
    // tint creeps in.
    const ImU32 clear = color & ~IM_COL32_A_MASK;
    // These three arrays and `round` share one order: top-left, top-right, bottom-right,
    // bottom-left.
    const ImVec2 corner[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
    const ImVec2 centre[4] = {{a.x + r, a.y + r}, {b.x - r, a.y + r}, {b.x - r, b.y - r}, {a.x + r, b.y - r}};
    const ImVec2 outward[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // A quarter circle in steps of at most about two pixels of arc.
    const int steps = std::clamp(static_cast<int>(std::ceil(r * 0.75f)), 2, kMaxSteps);
    const ImVec2* arc = quarter(steps);

    thread_local Scratch scratch;
    Mesh& m = scratch.mesh;
    std::vector<unsigned>& rim = scratch.rim;
    std::vector<unsigned>& fringe = scratch.fringe;
    std::vector<ImVec2>& out = scratch.out;
    m.clear();
    rim.clear();
    fringe.clear();
    out.clear();
    unsigned fanStart[4] = {};
    for (int k = 0; k < 4; ++k) {
        if (!round[k]) {
            const ImVec2 q = corner[k], d = outward[k];
            rim.push_back(m.add({q.x - d.x * half, q.y - d.y * half}, color));
            out.push_back(d);
            continue;
        }
        // A position in `rim`, not in the mesh: a square corner adds one rim point and a round one
        // steps + 1, so the start depends on the corners before it.
        fanStart[k] = static_cast<unsigned>(rim.size());
        for (int i = 0; i <= steps; ++i) {
            // The quarter turned to this corner: from the left edge up round the top-left, and so on.
            const ImVec2 t = arc[i];
            const ImVec2 d = k == 0 ? ImVec2(-t.x, -t.y) : k == 1 ? ImVec2(t.y, -t.x) : k == 2 ? t : ImVec2(-t.y, t.x);
            rim.push_back(m.add({centre[k].x + d.x * (r - half), centre[k].y + d.y * (r - half)}, color));
            out.push_back(d);
        }
    }
    if (smooth) {
        // Straight out from the rim: along the radius on an arc, along the diagonal at a square corner.
        for (std::size_t i = 0; i < rim.size(); ++i) {
            const ImVec2 p = m.points[rim[i]];
            fringe.push_back(m.add({p.x + out[i].x * 2.0f * half, p.y + out[i].y * 2.0f * half}, clear));
        }
        for (std::size_t i = 0; i < rim.size(); ++i) {
            // Wraps from the last rim point to the first, closing the ring. The pairs that join
            // two corners make the fringe of the straight sides.
            const std::size_t j = (i + 1) % rim.size();
            m.triangle(rim[i], rim[j], fringe[j]);
            m.triangle(rim[i], fringe[j], fringe[i]);
        }
    }
    for (int k = 0; k < 4; ++k) {
        if (!round[k]) continue;
        const unsigned hub = m.add(centre[k], color);
        for (int i = 0; i < steps; ++i)
            m.triangle(hub, rim[fanStart[k] + static_cast<unsigned>(i)], rim[fanStart[k] + static_cast<unsigned>(i) + 1]);
    }
    // The inside, as whole rectangles between the corners.
    const float x0 = a.x + half, y0 = a.y + half, x1 = b.x - half, y1 = b.y - half;
    const bool top = round[0] || round[1], bottom = round[2] || round[3];
    // With both corners of a side square there is no corner band there, and the middle rectangle
    // runs right to the rim.
    const float yTop = top ? a.y + r : y0, yBottom = bottom ? b.y - r : y1;
    if (top) {
        // A square corner beside a round one has no fan, so a rectangle fills its place in the
        // band.
        if (!round[0]) m.rect(x0, y0, a.x + r, yTop, color, hidden);
        m.rect(a.x + r, y0, b.x - r, yTop, color, hidden);
        if (!round[1]) m.rect(b.x - r, y0, x1, yTop, color, hidden);
    }
    m.rect(x0, yTop, x1, yBottom, color, hidden);
    if (bottom) {
        if (!round[3]) m.rect(x0, yBottom, a.x + r, y1, color, hidden);
        m.rect(a.x + r, yBottom, b.x - r, y1, color, hidden);
        if (!round[2]) m.rect(b.x - r, yBottom, x1, y1, color, hidden);
    }

    write(list, m);
}

} // namespace hh
