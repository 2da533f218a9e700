// A coarse software depth buffer of the nearest solid boxes (buildings, walls, vehicles), so that
// what stands behind them is not sent to the GPU at all: down a street of a town most buildings are
// hidden by the first row, and a software rasteriser pays for every hidden one it is given.
#pragma once

#include "platform/core/math.h"

#include <vector>

namespace hh {

class OcclusionBuffer {
public:
    /// Starts a view: one cell per 8x8 screen pixels of a `width` x `height` view.
    void begin(const Mat4& view, const Mat4& projection, int width, int height);
    /// A solid box: the unit cube [-0.5, 0.5]^3 under `model`. It hides what lies wholly behind its
    /// farthest point within the cells its outline covers completely.
    void addOccluder(const Mat4& model);
    /// Whether some part of this world box may be seen past the occluders.
    bool mayBeVisible(const Vec3& center, const Vec3& extents) const;

    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    /// Projects a point to cell coordinates and view depth; false when it is behind the near plane.
    bool project(const Vec3& world, Vec2& cell, float& depth) const;

    Mat4 m_view{1.0f};
    Mat4 m_projection{1.0f};
    float m_near = 0.0f;
    int m_width = 0, m_height = 0;
    std::vector<float> m_depth; // the nearest occluder's far depth per cell
};

} // namespace hh
