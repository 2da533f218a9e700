/*
 * Ends a career level when the vehicle is parked, in two ways. The career bay reacts to one entry:
 * it takes over the vehicle, moves it into place and lets a routine clear the level. The
 * parking-bar bay splits the work: the trigger handlers start and stop a timer, and update fills
 * the bar and, after one second, schedules the clear. Both finish in
 * GameControllerScript::LevelClear, which refuses a level that has failed.
 */
#include "gameplay/destinations.h"

#include "gameplay/game_controller_script.h"
#include "gameplay/level.h"
#include "platform/audio/audio_source.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/tween_system.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/prefs_manager.h"
#include "vehicle/light_controller.h"

namespace hh {

void NewCareerFinalDestination::start() { celebrationSound = getComponent<AudioSource>(); }

void NewCareerFinalDestination::onTriggerEnter(Collider& other) {
    VehicleController* vehicle = other.getComponentInParent<VehicleController>();
    if (!vehicle || !other.sceneObject().compareTag("Player")) return;
    // A level that has already ended (failed) gets no celebration.
    LevelController* lc = levelManager.get();
    if (GameControllerScript* gc = lc ? lc->gameController.get() : nullptr; gc && gc->levelOver()) return;
    // Another of the vehicle's colliders could enter later and start a second celebration, so the
    // trigger is switched off first.
    if (Collider* own = getComponent<Collider>()) own->setEnabled(false);
    m_arrived = true;
    // Kinematic, so physics doesn't pull against the two tweens that place the vehicle.
    vehicle->rigidBody()->setKinematic(true);
    Transform& car = vehicle->transform();
    tweens().move(car, transform().position(), 1.0f);
    tweens().rotate(car, transform().rotation(), 1.0f);
    startRoutine(celebrate());
}

Routine NewCareerFinalDestination::celebrate() {
    // Real time: the celebration and the clear happen even if the player pauses meanwhile.
    if (SceneObject* fx = particleEffect.get()) fx->setActive(true);
    co_await waitForSecondsRealtime(1.0);
    if (PrefsManager::GetSound()) {
        if (AudioSource* s = celebrationSound.get()) s->play();
    }
    co_await waitForSecondsRealtime(3.0);
    // Looked up again after the waits rather than held across them, as the controller may be gone
    // by then.
    LevelController* lc = levelManager.get();
    if (GameControllerScript* gc = lc ? lc->gameController.get() : nullptr) gc->LevelClear();
}

FinalDestination::FinalDestination() { registerMethod("LevelClear", [this] { LevelClear(); }); }

GameControllerScript* FinalDestination::gameController() const {
    LevelManager* lm = levelManager.get();
    return lm ? lm->gameController.get() : nullptr;
}

void FinalDestination::start() {
    timer = 0.0f;
    startTimer = false;
}

void FinalDestination::onTriggerEnter(Collider& other) {
    if (levelIsOver || !other.sceneObject().compareTag("Player")) return;
    if (GameControllerScript* gc = gameController(); gc && gc->levelOver()) return;
    VehicleController* vehicle = other.getComponentInParent<VehicleController>();
    if (!vehicle) return;
    controller = vehicle;
    const Transform* mid = MidPoint.get();
    // The distance at entry is the scale for the bar; 0, without a midpoint, turns the filling off
    // but not the timer.
    maxDistance = mid ? glm::length(vehicle->centerOfMassTransform()->position() - mid->position()) : 0.0f;
    const auto accept = [&] {
        startTimer = true;
        if (auto* lights = other.transform().root().sceneObject().getComponent<LightController>()) lights->playParkSound();
    };
    if (!reverseParking) {
        accept();
        return;
    }
    // The entering collider's forward must lie within 45 degrees of the bay's backward direction:
    // 30 passes, 60 brings the hint. This is judged on entry, so turning round inside doesn't
    // start the timer.
    if (angleBetween(other.transform().forward(), -transform().forward()) < 45.0f) {
        accept();
    } else if (GameControllerScript* gc = gameController()) {
        gc->TellPlayerToReverse();
    }
}

void FinalDestination::onTriggerExit(Collider& other) {
    if (levelIsOver || !other.sceneObject().compareTag("Player")) return;
    startTimer = false;
    timer = 0.0f;
}

void FinalDestination::update() {
    if (levelIsOver) return;
    GameControllerScript* gc = gameController();
    if (!startTimer) {
        if (gc) gc->CloseParkingBar();
        return;
    }
    if (gc) gc->OpenParkingBar();
    if (distanceIs >= 3.0f) return;
    timer += engine().time().deltaTime();
    const VehicleController* vehicle = controller.get();
    const Transform* mid = MidPoint.get();
    if (gc && vehicle && mid && maxDistance > 0.0f) {
        const float d = glm::length(vehicle->centerOfMassTransform()->position() - mid->position());
        // With maxDistance 4, minimumDistance 0.5 and fill_value 1, a vehicle 4 away gives 0.125,
        // 2 away 0.625 and 0.5 away 1.
        gc->FillParkingBar(fill_value * ((maxDistance - d + minimumDistance) / maxDistance));
    }
    if (timer >= 1.0f) {
        startTimer = false;
        if (VirtualCamera* cam = Cam.get()) cam->priority = 20;
        // From here update and both trigger handlers return at once, so driving out during
        // delaytime can't cancel the scheduled clear.
        levelIsOver = true;
        if (gc) gc->CloseParkingBar();
        invoke("LevelClear", delaytime);
    }
}

void FinalDestination::LevelClear() {
    if (GameControllerScript* gc = gameController()) gc->LevelClear();
}

} // namespace hh
