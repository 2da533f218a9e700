#include "infinite/wheel_rotator_of_ai.h"

#include "platform/core/scene_object.h"
#include "platform/paths/waypoint_path_mover.h"

namespace hh {

void WheelRotatorOfAI::awake() {
    m_spRef = getComponent<WaypointPathMover>();
    if (!m_spRef) return;
    Ref<WheelRotatorOfAI> self(*this);
    const auto set = [self](bool stop) {
        return [self, stop] {
            if (WheelRotatorOfAI* w = self.get()) w->stopTheWheels = stop;
        };
    };
    m_spRef->onPause.add(set(true));
    m_spRef->onHold.add(set(true));
    m_spRef->onResume.add(set(false));
}

void WheelRotatorOfAI::update() {
    if (stopTheWheels || !m_spRef) return;
    // Per frame, as the wheels were tuned: a rate in degrees per frame, not per second.
    const float degrees = m_spRef->speed() * 3.0f;
    for (const Ref<Transform>& w : {wheelFLTrans, wheelFRTrans, wheelBLTrans, wheelBRTrans})
        if (Transform* t = w.get()) t->rotateLocal({degrees, 0.0f, 0.0f});
}

} // namespace hh
