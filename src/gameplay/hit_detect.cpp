/*
 * Passes each collision through a chain of filters: ignored objects first, then traffic cars, then
 * the hit lock, and last the level's mode.
 */
#include "gameplay/hit_detect.h"

#include "gameplay/game_controller_script.h"
#include "gameplay/level.h"
#include "parking/parking_level_manager.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collision.h"
#include "traffic/ai_traffic_spline.h"

namespace hh {

// The name must match the one passed to invoke in onCollisionEnter, which releases the lock
// through it.
hitDetect::hitDetect() { registerMethod("allowHit", [this] { allowHit(); }); }

void hitDetect::onCollisionEnter(const Collision& collision) {
    const SceneObject* other = collision.gameObject;
    if (dontDetect || !other || other->compareTag("Luggage")) return;
    // Running into a simple traffic car stops it; it is never a parking hit.
    if (other->compareTag("Traffic")) {
        // This comes before the lock is tested, so a car still stops within the second after a
        // hit, and stopping it does not start the lock.
        if (AITrafficSpline* car = other->getComponentInParent<AITrafficSpline>()) {
            car->StopMovement();
            return;
        }
    }
    if (!isAllowHit) return;
    GameControllerScript* gc = GamecontrollerScript.get();
    const Level* level = gc ? gc->level.get() : nullptr;
    if (level && (level->currentModeType == ModeType::EasyParking || level->currentModeType == ModeType::HardParking)) {
        if (ParkingLevelManager* p = parkingLevelManager.get()) p->GotHit(collision);
    }
    isAllowHit = false;
    invoke("allowHit", 1.0);
}

} // namespace hh
