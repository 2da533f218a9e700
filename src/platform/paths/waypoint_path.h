// WaypointPath: a route of points for WaypointPathMovers (a highway lane with its lane changes),
// stored in the path object's own frame so that the path moves with the road it belongs to.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

namespace hh {

class WaypointPath : public Component {
public:
    /// The points in order, in the path object's local frame.
    std::vector<Vec3> points;

    int count() const { return static_cast<int>(points.size()); }
    /// World position of point `index` (clamped to the path).
    Vec3 point(int index) const;
    /// World positions of every point.
    std::vector<Vec3> worldPoints() const;
};

} // namespace hh
