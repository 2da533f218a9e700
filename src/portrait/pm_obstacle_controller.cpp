/*
 * Charges the player one hit for touching the obstacle, then changes its look and plays a sound.
 * Touches by objects with no health component among their parents return before the flag is set,
 * so the obstacle stays armed for the player.
 */
#include "portrait/pm_obstacle_controller.h"

#include "platform/core/engine.h"
#include "platform/physics/collision.h"
#include "platform/render/mesh_renderer.h"
#include "portrait/portrait_mode_health_controller.h"
#include "portrait/portrait_parking_sounds_manager.h"

namespace hh {

void PMObstacleController::onCollisionEnter(const Collision& collision) {
    if (hasAlreadyHit || !collision.gameObject) return;
    auto* health = collision.gameObject->getComponentInParent<PortraitModeHealthController>();
    if (!health) return;
    hasAlreadyHit = true; // first: whatever the hit sets off, this obstacle has done its harm
    health->RegisterDamage();
    // The effect needs a contact point; front() on an empty list would be undefined.
    if (!hitObject.empty() && !collision.contacts.empty())
        engine().templates().instantiate(hitObject, collision.contacts.front().point, kIdentityRotation);
    if (Material* m = hitMat.get()) {
        if (auto* r = sceneObject().getComponentInChildren<MeshRenderer>()) r->setOwnMaterial(*m);
    }
    if (PortraitParkingSoundsManager* sounds = PortraitParkingSoundsManager::instance()) sounds->PlayHurtSound();
}

} // namespace hh
