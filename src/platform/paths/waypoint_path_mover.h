// WaypointPathMover: moves its object from waypoint to waypoint of a WaypointPath at a speed in metres
// per second, facing where it goes, and fires one callback list per waypoint when it gets there.
// A pause or hold stops it for a number of seconds (0: until resumed); the hook lists let the object's
// own behaviour hear the pause, the hold and the resume (a car switches its checks and wheels).
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/paths/waypoint_path.h"

#include <vector>

namespace hh {

class WaypointPathMover : public Component {
public:
    Ref<WaypointPath> path;
    /// The waypoint the move begins at.
    int startPoint = 0;
    /// The move begins by itself when the mover starts.
    bool moveOnStart = true;
    /// The move first drives from where the object stands to the start point; otherwise the object
    /// is put on the start point at once.
    bool moveToStartPoint = false;
    /// One list per waypoint, fired when the object reaches that waypoint.
    std::vector<CallbackList> waypointEvents;
    /// Heard by pause, hold and resume (resume only when it was paused or held).
    CallbackList onPause, onHold, onResume;
    /// Heard when the last waypoint has been reached and the move ends there.
    CallbackList onPathEnd;

    float speed() const { return m_speed; }
    /// The running movement takes the new speed over at once.
    void changeSpeed(float metresPerSecond) { m_speed = metresPerSecond > 0.0f ? metresPerSecond : 0.0f; }
    /// Stops moving; after `seconds` (> 0) it resumes by itself, with 0 it waits for resume().
    void pause(float seconds);
    /// The same stop, heard through onHold instead of onPause.
    void hold(float seconds);
    void resume();
    /// Ends the movement (startMove begins a new one).
    void stop();
    /// Begins following the path from its start point.
    void startMove();
    /// Removes every per-waypoint callback list (startMove adds empty ones again).
    void clearWaypointEvents() { waypointEvents.clear(); }

    /// The waypoint last reached; -1 before the first.
    int currentPoint() const { return m_current; }
    /// The waypoint it heads for.
    int targetPoint() const { return m_target; }
    bool isMoving() const { return m_moving; }
    /// Paused or held (standing although its movement runs).
    bool isStopped() const { return m_stopped; }

    void start() override;
    void update() override;

private:
    void stopFor(float seconds);
    void arrive(int index);

    float m_speed = 0.0f;
    int m_current = -1;
    int m_target = 0;
    bool m_moving = false;
    bool m_stopped = false;
    float m_stopLeft = 0.0f; // seconds until an automatic resume; 0 waits for resume()
};

} // namespace hh
