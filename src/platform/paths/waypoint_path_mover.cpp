/*
 * Drives a frame's distance through as many waypoints as it covers, reporting each arrival to that
 * waypoint's listeners. Those listeners run in the middle of the move and may stop it, start
 * another or destroy the object, so state is written before they are called and checked again
 * afterwards. A pause keeps the movement and its target for resume, while a stop ends it.
 */
#include "platform/paths/waypoint_path_mover.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"

namespace hh {

void WaypointPathMover::start() {
    if (moveOnStart) startMove();
}

void WaypointPathMover::startMove() {
    WaypointPath* p = path.get();
    if (!p || p->count() == 0) return;
    while (static_cast<int>(waypointEvents.size()) < p->count()) waypointEvents.emplace_back();
    const int first = std::clamp(startPoint, 0, p->count() - 1);
    m_moving = true;
    m_stopped = false;
    m_stopLeft = 0.0f;
    m_current = first - 1;
    m_target = first;
    if (!moveToStartPoint) {
        Transform& t = transform();
        const Vec3 at = p->point(first);
        t.setPosition(at);
        if (first + 1 < p->count()) {
            const Vec3 d = p->point(first + 1) - at;
            if (glm::dot(d, d) > 1e-6f) t.setRotation(lookRotation(glm::normalize(d), kUp));
        }
        // Being placed counts as an arrival: the first point's listeners run inside startMove, and
        // a path of one point ends here.
        arrive(first);
    }
}

void WaypointPathMover::stop() {
    m_moving = false;
    m_stopped = false;
    m_stopLeft = 0.0f;
}

void WaypointPathMover::stopFor(float seconds) {
    m_stopped = true;
    m_stopLeft = seconds > 0.0f ? seconds : 0.0f;
}

void WaypointPathMover::pause(float seconds) {
    stopFor(seconds);
    onPause.invoke();
}

void WaypointPathMover::hold(float seconds) {
    stopFor(seconds);
    onHold.invoke();
}

void WaypointPathMover::resume() {
    if (!m_stopped) return;
    m_stopped = false;
    m_stopLeft = 0.0f;
    onResume.invoke();
}

void WaypointPathMover::arrive(int index) {
    m_current = index;
    m_target = index + 1;
    WaypointPath* p = path.get();
    const bool last = !p || index >= p->count() - 1;
    // Cleared before the listeners run, so if one of them gets a new move under way, the check
    // below finds it set and reports no path end.
    if (last) m_moving = false;
    if (index >= 0 && index < static_cast<int>(waypointEvents.size())) {
        // A listener may hand the mover another path and clear the lists: invoke a copy.
        const CallbackList events = waypointEvents[static_cast<size_t>(index)];
        events.invoke();
    }
    if (last && !m_moving && isAlive()) onPathEnd.invoke();
}

void WaypointPathMover::update() {
    const float dt = engine().time().deltaTime();
    if (m_stopped) {
        if (m_stopLeft > 0.0f) {
            m_stopLeft -= dt;
            if (m_stopLeft <= 0.0f) resume();
        }
        return;
    }
    if (!m_moving) return;
    WaypointPath* p = path.get();
    if (!p || p->count() == 0) {
        m_moving = false;
        return;
    }
    Transform& t = transform();
    Vec3 pos = t.position();
    float budget = m_speed * dt;
    Vec3 heading{0.0f};
    // A fast mover may pass several close waypoints in one frame; the distance left carries over.
    while (budget > 0.0f && m_moving && !m_stopped) {
        const WaypointPath* now = path.get();
        if (!now || m_target >= now->count()) {
            m_moving = false;
            break;
        }
        const Vec3 goal = now->point(m_target);
        const Vec3 d = goal - pos;
        const float dist = glm::length(d);
        if (dist > 1e-5f) heading = d / dist;
        if (dist > budget) {
            pos += d / dist * budget;
            break;
        }
        pos = goal;
        budget -= dist;
        // The object has to stand on the waypoint before its listeners run, since they may read or
        // change its transform.
        t.setPosition(pos);
        const int reached = m_target;
        const WaypointPath* before = path.get();
        arrive(reached);
        if (!isAlive() || sceneObject().isDestroyedOrDying()) return;
        // An ordinary arrival at 3 leaves the target at 4; another target or path means a listener
        // took over and may have placed the object elsewhere.
        if (path.get() != before || m_target != reached + 1) pos = t.position(); // handed over
    }
    t.setPosition(pos);
    // The heading is either a unit vector or still zero, so 0.5 tells them apart and a frame that
    // covers no distance keeps its rotation.
    if (glm::dot(heading, heading) > 0.5f) t.setRotation(lookRotation(heading, kUp));
}

} // namespace hh
