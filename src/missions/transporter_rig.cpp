/*
 * Turns trigger names into open or closed flags and hands the hinges concerned to swing, which
 * rotates them by tween. Each swing also pushes m_settledAt forward, and moving only compares that
 * time with the clock.
 */
#include "missions/transporter_rig.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/tween/tween_system.h"

namespace hh {

void TransporterRig::SetTrigger(const std::string& name) {
    m_triggers.push_back(name);
    if (name == "OpenTop" || name == "CloseTop") {
        m_topOpen = name == "OpenTop";
        swing(topRamp, m_topOpen);
        // The top deck is reached over the rear flap: it comes down and goes up with it.
        if (topUsesBottomRamp && m_bottomOpen != m_topOpen) {
            m_bottomOpen = m_topOpen;
            swing(bottomRamp, m_bottomOpen);
        }
    } else if (name == "OpenBottom" || name == "CloseBottom") {
        m_bottomOpen = name == "OpenBottom";
        swing(bottomRamp, m_bottomOpen);
    } else if (name == "OpenDoor" || name == "CloseDoor") {
        m_doorsOpen = name == "OpenDoor";
        for (Hinge& d : doors) swing(d, m_doorsOpen);
    } else {
        engine().log().warnf("{} has no part moved by '{}'", describe(), name);
    }
}

void TransporterRig::swing(Hinge& h, bool open) {
    Transform* t = h.part.get();
    if (!t) return;
    // The earlier swing has to go first, or two tweens would write the same rotation. The new one
    // starts from wherever the part stands now, even halfway.
    tweens().killAll(TweenTarget(*t));
    const Quat from = t->localRotation();
    const Quat to = eulerToQuat(open ? h.openEuler : h.closedEuler);
    Ref<Transform> part = *t;
    tweens().value(TweenTarget(*t), 0.0f, 1.0f, swingTime, [part, from, to](float k) {
        if (Transform* p = part.get()) p->setLocalRotation(glm::slerp(from, to, k));
    });
    // The latest end counts: swings begun at 10.0 and 10.5 with a swingTime of 1.5 settle at 12.0.
    m_settledAt = std::max(m_settledAt, engine().time().time() + swingTime);
}

bool TransporterRig::moving() const { return engine().time().time() < m_settledAt; }

} // namespace hh
