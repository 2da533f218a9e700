/*
 * Finds a point by index, reading a listed object's position afresh on each call so that moving
 * points are tracked.
 */
#include "platform/paths/waypoint_list.h"

#include "platform/core/transform.h"

namespace hh {

std::optional<Vec3> WaypointList::point(int index) const {
    if (index < 0 || index >= count()) return std::nullopt;
    const size_t i = static_cast<size_t>(index);
    if (waypoints.empty()) return positions[i];
    if (Transform* t = waypoints[i].get()) return t->position();
    return std::nullopt;
}

} // namespace hh
