/*
 * Spends each frame's walking distance from point to point, then turns toward the next target
 * unless the list has ended. A different list in waypointList restarts the progress before
 * anything moves, and the finished flag keeps later updates idle until a restart.
 */
#include "platform/paths/waypoint_follower.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"

namespace hh {

void WaypointFollower::restart() {
    m_index = 0;
    m_finished = false;
    m_progressList = waypointList;
}

bool WaypointFollower::nextPoint(const WaypointList& list) {
    if (++m_index < list.count()) return true;
    if (list.loop) {
        m_index = 0;
        return true;
    }
    m_index = list.count() - 1;
    m_finished = true;
    return false;
}

void WaypointFollower::turnToward(const Vec3& direction, float dt) {
    const Vec3 flat{direction.x, 0.0f, direction.z};
    if (glm::length(flat) < 1e-5f) return;
    Transform& t = transform();
    const Quat wanted = lookRotation(flat, kUp);
    const float angle = angleBetween(t.rotation(), wanted);
    const float step = rotationSpeed * dt;
    // At 360 degrees per second and 0.02 s the step is 7.2, so a 90 degree turn covers 0.08 of the
    // way. An angle of zero is caught here, before the division.
    if (rotationSpeed <= 0.0f || angle <= step) t.setRotation(wanted);
    else t.setRotation(slerpClamped(t.rotation(), wanted, step / angle));
}

void WaypointFollower::update() {
    WaypointList* list = waypointList.get();
    if (!list) return;
    if (m_progressList.get() != list) restart();
    const int n = list->count();
    if (m_finished || n == 0) return;

    const float dt = engine().time().deltaTime();
    Transform& t = transform();
    Vec3 pos = t.position();
    float budget = movementSpeed * dt;
    bool ended = false;
    // A fast walker may pass several close points in one frame; the distance left carries over.
    for (int visited = 0; visited <= n && budget > 0.0f; ++visited) {
        const std::optional<Vec3> p = list->point(m_index);
        // A point without a position is passed over at no cost in distance; the loop's cap on
        // visits ends the frame if a looping list uses none.
        if (p) {
            const Vec3 d = *p - pos;
            const float dist = glm::length(d);
            if (dist > budget) {
                pos += d / dist * budget;
                break;
            }
            pos = *p;
            budget -= dist;
        }
        if (!nextPoint(*list)) {
            ended = true;
            break;
        }
    }
    t.setPosition(pos);
    if (!ended) {
        if (const std::optional<Vec3> next = list->point(m_index)) turnToward(*next - pos, dt);
        return;
    }
    // Called last, with the position and finished flag already set, so a listener may call
    // restart() and nothing here undoes it.
    onEndReached.invoke();
}

} // namespace hh
