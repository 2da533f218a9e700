// WaypointFollower: walks its object from point to point of a WaypointList at a steady speed in game
// time, turning (about the vertical) to face where it goes. It moves only while enabled, so a trigger
// stops a walker by disabling it. A kinematic body on the object simply follows the moved transform.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/paths/waypoint_list.h"

namespace hh {

class WaypointFollower : public Component {
public:
    Ref<WaypointList> waypointList;
    /// Metres per second.
    float movementSpeed = 2.5f;
    /// Degrees per second it turns toward the next point; 0 or less faces it at once.
    float rotationSpeed = 360.0f;
    /// Invoked once when the last point of a list that does not loop is reached.
    CallbackList onEndReached;

    /// The point it is heading for (or, at the end, the last one).
    int currentIndex() const { return m_index; }
    bool reachedEnd() const { return m_finished; }
    /// Heads for the first point of its list again.
    void restart();

    void update() override;

private:
    /// Moves on to the next point; false when that ended a list that does not loop.
    bool nextPoint(const WaypointList& list);
    void turnToward(const Vec3& direction, float dt);

    // Progress belongs to one list: handing the follower another starts that one from its beginning,
    // while disabling and enabling it with the same list carries on where it stopped.
    Ref<WaypointList> m_progressList;
    int m_index = 0;
    bool m_finished = false;
};

} // namespace hh
