// WaypointList: an ordered list of points for a WaypointFollower (a pedestrian's walk to a food
// truck, a friendly truck's route), given as scene objects or as fixed world positions.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <optional>
#include <vector>

namespace hh {

class WaypointList : public Component {
public:
    /// The points in order; they may move while followed.
    std::vector<Ref<Transform>> waypoints;
    /// World positions, used when `waypoints` is empty.
    std::vector<Vec3> positions;
    /// After the last point the follower heads for the first again.
    bool loop = false;

    int count() const {
        return static_cast<int>(waypoints.empty() ? positions.size() : waypoints.size());
    }
    /// World position of point `index`; empty for a destroyed waypoint object or an index outside.
    std::optional<Vec3> point(int index) const;
};

} // namespace hh
