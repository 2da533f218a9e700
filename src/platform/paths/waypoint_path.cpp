/*
 * Converts the stored local points to world space on each call, so results follow the object's
 * transform; with no points, a single look-up gives the object's own position.
 */
#include "platform/paths/waypoint_path.h"

#include "platform/core/transform.h"

#include <algorithm>

namespace hh {

Vec3 WaypointPath::point(int index) const {
    if (points.empty()) return transform().position();
    const int i = std::clamp(index, 0, count() - 1);
    return transform().transformPoint(points[static_cast<size_t>(i)]);
}

std::vector<Vec3> WaypointPath::worldPoints() const {
    std::vector<Vec3> out;
    out.reserve(points.size());
    for (const Vec3& p : points) out.push_back(transform().transformPoint(p));
    return out;
}

} // namespace hh
