/*
 * Rasterises the outlines of solid boxes into a coarse grid of depths and answers whether another
 * box could show past them. A view begins by clearing the grid, then occluders are added, then
 * boxes are tested; a test knows only the occluders added before it. Both sides project corners
 * into the same cell coordinates and measure depth along the view. Coverage and depth are judged
 * in favour of visible, so a doubtful box is drawn rather than lost.
 */
#include "platform/render/occlusion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace hh {

namespace {

constexpr int kCellPixels = 8;

float cross(const Vec2& o, const Vec2& a, const Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

/// Convex hull, counter-clockwise (monotone chain); `n` points in, the hull's size out.
int convexHull(std::array<Vec2, 8>& pts, std::array<Vec2, 16>& hull) {
    std::sort(pts.begin(), pts.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.0f) --k;
        hull[k++] = pts[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0.0f) --k;
        hull[k++] = pts[i];
    }
    // The walk back ends on its starting point again, so that repeated entry is dropped; points
    // all on one line leave 2, which the caller rejects.
    return k - 1;
}

} // namespace

void OcclusionBuffer::begin(const Mat4& view, const Mat4& projection, int width, int height) {
    m_view = view;
    m_projection = projection;
    // Depth along the view of the near plane, read back from the projection (perspective, -1..1).
    const float a = projection[2][2], b = projection[3][2];
    // Solves (a * z + b) / z = -1 for z, with depth growing forwards: a = 2 and b = -3 put the
    // near plane at 1.
    m_near = b / (-1.0f - a);
    m_width = std::max(1, width / kCellPixels);
    m_height = std::max(1, height / kCellPixels);
    m_depth.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), std::numeric_limits<float>::infinity());
}

bool OcclusionBuffer::project(const Vec3& world, Vec2& cell, float& depth) const {
    const Vec4 v = m_view * Vec4(world, 1.0f);
    depth = v.z;
    // Rejected before the division, since w is zero or negative at or behind the eye and would
    // mirror the point.
    if (depth <= m_near) return false;
    const Vec4 clip = m_projection * v;
    const Vec2 ndc = Vec2(clip) / clip.w;
    cell = {(ndc.x * 0.5f + 0.5f) * static_cast<float>(m_width), (ndc.y * 0.5f + 0.5f) * static_cast<float>(m_height)};
    return true;
}

void OcclusionBuffer::addOccluder(const Mat4& model) {
    std::array<Vec2, 8> pts;
    float farthest = 0.0f;
    for (int k = 0; k < 8; ++k) {
        const Vec3 corner = Vec3(model * Vec4((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f, 1.0f));
        float depth = 0.0f;
        if (!project(corner, pts[static_cast<size_t>(k)], depth)) return; // reaches behind the eye: not worth it
        // The farthest corner stands for the whole box, so it hides nothing that lies within its
        // own depth.
        farthest = std::max(farthest, depth);
    }
    std::array<Vec2, 16> hull;
    const int n = convexHull(pts, hull);
    if (n < 3) return;
    Vec2 lo = hull[0], hi = hull[0];
    for (int i = 1; i < n; ++i) {
        lo = glm::min(lo, hull[static_cast<size_t>(i)]);
        hi = glm::max(hi, hull[static_cast<size_t>(i)]);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x))), x1 = std::min(m_width, static_cast<int>(std::ceil(hi.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y))), y1 = std::min(m_height, static_cast<int>(std::ceil(hi.y)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // A cell counts only when the outline covers all of it; for each edge the corner of the
            // cell that lies farthest outside decides.
            bool inside = true;
            for (int i = 0; i < n && inside; ++i) {
                const Vec2& a = hull[static_cast<size_t>(i)];
                const Vec2& b = hull[static_cast<size_t>((i + 1) % n)];
                const Vec2 d = b - a;
                // The outline runs counter-clockwise, so inside is to the left of each edge. An
                // upward edge at x = 3 tests cell 2 at its right side, 3, which gives 0 and
                // passes; cell 3 is tested at 4 and fails.
                const Vec2 q(static_cast<float>(x + (d.y > 0.0f ? 1 : 0)), static_cast<float>(y + (d.x > 0.0f ? 0 : 1)));
                inside = d.x * (q.y - a.y) - d.y * (q.x - a.x) >= 0.0f;
            }
            if (!inside) continue;
            float& cell = m_depth[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
            cell = std::min(cell, farthest);
        }
    }
}

bool OcclusionBuffer::mayBeVisible(const Vec3& center, const Vec3& extents) const {
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    float nearest = std::numeric_limits<float>::max();
    for (int k = 0; k < 8; ++k) {
        const Vec3 corner = center + extents * Vec3((k & 1) ? 1 : -1, (k & 2) ? 1 : -1, (k & 4) ? 1 : -1);
        Vec2 cell;
        float depth = 0.0f;
        // A box that reaches the near plane has no usable outline, so it counts as visible.
        if (!project(corner, cell, depth)) return true;
        lo = glm::min(lo, cell);
        hi = glm::max(hi, cell);
        nearest = std::min(nearest, depth);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x))), x1 = std::min(m_width, static_cast<int>(std::ceil(hi.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y))), y1 = std::min(m_height, static_cast<int>(std::ceil(hi.y)));
    if (x0 >= x1 || y0 >= y1) return true; // off screen: the view's own culling decides
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // One open cell is enough: an occluder ending at depth 20 hides a box that starts at
            // 25, but not one that starts at 20.
            if (m_depth[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] >= nearest) return true;
        }
    }
    return false;
}

} // namespace hh
