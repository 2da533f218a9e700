/*
 * Resets the player's car through the game controller script when a collider tagged "Player"
 * enters the trigger; start() looks the script up unless the reference is already set.
 */
#include "gameplay/water_collision.h"

#include "gameplay/game_controller_script.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"

namespace hh {

void waterCollision::start() {
    if (!gameManagerScript) gameManagerScript = engine().findObjectOfType<GameControllerScript>();
}

void waterCollision::onTriggerEnter(Collider& other) {
    if (!other.sceneObject().compareTag("Player")) return;
    engine().log().info("collision with water");
    if (GameControllerScript* gc = gameManagerScript.get()) gc->ResetCar();
}

} // namespace hh
