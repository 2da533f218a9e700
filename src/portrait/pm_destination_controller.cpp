/*
 * Brings the player's vehicle to rest on the pad and finishes the level. Trigger and collision
 * callbacks both lead to one routine, which climbs from the touching object to the player's health
 * component and ignores anything without one. With a manager set, its gameOver flag is tested
 * first and set by LevelComplete, so later touches do nothing.
 */
#include "portrait/pm_destination_controller.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"
#include "portrait/portrait_mode_health_controller.h"
#include "portrait/portrait_parking_levels_manager.h"
#include "portrait/portrait_parking_sounds_manager.h"
#include "progress/settings_button_ppf.h"

namespace hh {

void PMDestinationController::onTriggerEnter(Collider& other) { reached(other.sceneObject()); }

void PMDestinationController::onCollisionEnter(const Collision& collision) {
    if (collision.gameObject) reached(*collision.gameObject);
}

void PMDestinationController::reached(SceneObject& by) {
    auto* health = by.getComponentInParent<PortraitModeHealthController>();
    if (!health) return;
    PortraitParkingLevelsManager* m = manager.get();
    // A level that has ended (failed on the way in) is not completed by rolling on to the pad.
    if (m && m->gameOver) return;
    if (auto* vehicle = health->sceneObject().getComponentInParent<VehicleController>()) {
        vehicle->inputs().throttle = 0.0f;
        vehicle->inputs().brake = 1.0f;
        // Kinematic, so leftover speed or a push no longer moves the body.
        if (RigidBody* body = vehicle->rigidBody()) body->setKinematic(true);
        vehicle->setEnabled(false);
    }
    for (const Ref<SceneObject>& fx : celebrationEffects) {
        if (SceneObject* o = fx.get()) {
            // Off first, so that an effect already active sees a real change and starts again.
            o->setActive(false);
            o->setActive(true);
        }
    }
    engine().log().info("Level Complete");
    if (m) m->LevelComplete();
    if (DeviceVibrationController* haptic = hapticFeedback.get()) haptic->HapticOnSuccess();
    if (PortraitParkingSoundsManager* sounds = PortraitParkingSoundsManager::instance()) sounds->PlayVictorySound();
}

} // namespace hh
