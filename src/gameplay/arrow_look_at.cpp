/*
 * Turns the arrow toward its target each frame, smoothly in the horizontal plane or at once in
 * full 3D, and hides it in free roam.
 */
#include "gameplay/arrow_look_at.h"

#include "platform/core/engine.h"
#include "progress/prefs_manager.h"

namespace hh {

void ArrowLookAt::start() {
    if (PrefsManager::IsFreeRoam()) sceneObject().setActive(false);
}

void ArrowLookAt::update() {
    const Transform* target = Target.get();
    if (!target) return;
    const Vec3 d = target->position() - transform().position();
    if (glm::dot(d, d) <= static_cast<float>(furthestDist)) return;
    if (smooth) {
        const Vec3 flat(d.x, 0.0f, d.z);
        // A target straight above or below gives no heading to turn to.
        if (glm::length(flat) < 1e-4f) return;
        const Quat wanted = lookRotation(flat);
        transform().setRotation(slerpClamped(transform().rotation(), wanted, engine().time().deltaTime() * damping));
    } else {
        transform().lookAt(target->position());
    }
}

} // namespace hh
