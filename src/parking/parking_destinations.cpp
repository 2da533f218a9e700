/*
 * Decides when a parked vehicle has finished the level. The simple bay accepts the player on
 * entry; the precision bay only arms itself on entry, and its update then waits until speed, angle
 * and detector coverage all pass in one frame. Both end alike: the body is frozen, the effect and
 * showcase camera start, the level manager is told to wait, and LevelClear follows four seconds
 * later through the game controller. The reached flag keeps either ending from running twice.
 */
#include "parking/parking_destinations.h"

#include "events/game_event.h"
#include "events/trigger_events.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/level.h"
#include "gameplay/stop_player.h"
#include "parking/parking_camera_system.h"
#include "parking/parking_level_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/optimizations_anr.h"

#include <cmath>

namespace hh {

namespace {
GameControllerScript* gameControllerOf(const Ref<LevelManager>& lm) { return lm ? lm->gameController.get() : nullptr; }
void freezeBodyOf(Collider& c) {
    if (RigidBody* b = c.getComponentInParent<RigidBody>()) b->setKinematic(true);
}
// Without a level manager or game controller the level counts as still running.
bool levelOver(const Ref<LevelManager>& lm) {
    const GameControllerScript* gc = gameControllerOf(lm);
    return gc && gc->levelOver();
}
} // namespace

// invoke finds the method by this name, so it must match the string used in onTriggerEnter.
ParkingFinalDestination::ParkingFinalDestination() { registerMethod("LevelClear", [this] { LevelClear(); }); }

void ParkingFinalDestination::onTriggerEnter(Collider& other) {
    // A bay reached after the level failed neither celebrates nor clears.
    if (reached || levelOver(levelManager) || !other.sceneObject().compareTag("Player")) return;
    freezeBodyOf(other);
    // Set at once, because the player may have several colliders and each can enter the trigger.
    reached = true;
    if (SceneObject* fx = completeEffect.get()) fx->setActive(true);
    if (ModificationCameraPreview* preview = cameraPreview.get()) preview->InitiateCamera(other.transform().root());
    // From here on GotHit ignores collisions, so a knock during the four seconds before LevelClear
    // costs no chance.
    if (ParkingLevelManager* p = parkingLevelManager.get()) p->waitingForLevelComplete = true;
    invoke("LevelClear", 4.0);
    if (AudioSource* s = winSound.get()) s->play();
}

void ParkingFinalDestination::LevelClear() {
    if (GameControllerScript* gc = gameControllerOf(levelManager)) gc->LevelClear();
}

ParkingPrecisionFinalDestination::ParkingPrecisionFinalDestination() {
    registerMethod("LevelClear", [this] { LevelClear(); });
}

void ParkingPrecisionFinalDestination::start() {
    // The detector callbacks test this Ref before touching the count, in case the bay no longer
    // resolves.
    Ref<ParkingPrecisionFinalDestination> self(this);
    for (const auto& d : allDetectors) {
        OnPlayerTriggerEvent* detector = d.get();
        if (!detector) continue;
        detector->onEnterTrigger.add([self] {
            if (self) ++self->hitColsCount;
        });
        detector->onExitTrigger.add([self] {
            if (self) --self->hitColsCount;
        });
    }
}

void ParkingPrecisionFinalDestination::onTriggerEnter(Collider& other) {
    if (reached || levelOver(levelManager) || !other.sceneObject().compareTag("Player")) return;
    if (ParkingCameraSystem* cams = parkingCameraSystem.get()) cams->ShowCameraParking();
    player = &other.transform();
    // Taken at entry and kept: update measures this vehicle, and complete points the showcase
    // camera at it.
    controller = VehicleRegistry::of(engine()).playerVehicle();
    const auto detectorsOn = [&](bool on) {
        for (const auto& d : allDetectors) {
            if (OnPlayerTriggerEvent* detector = d.get()) detector->ShouldInvoke = on;
        }
    };
    // Without the reverse check any direction of entry arms the bay.
    if (!useReverseCheck) {
        startTimer = true;
        detectorsOn(true);
        return;
    }
    // The plain difference of two headings isn't wrapped, so the test below accepts both ends of
    // the range. Headings of 350 and 10 differ by 340, which is over 270 and passes, being really
    // 20 degrees apart; 180 and 10 differ by 170 and are refused.
    const float d = std::abs(other.transform().root().eulerAngles().y - transform().eulerAngles().y);
    if (d < 90.0f || d > 270.0f) {
        startTimer = true;
        detectorsOn(true);
    } else {
        // The bay isn't armed by this entry. Direction is judged only on entering, so the player
        // has to drive out and come in again the other way round.
        detectorsOn(false);
        if (GameControllerScript* gc = gameControllerOf(levelManager)) gc->TellPlayerToReverse();
    }
}

void ParkingPrecisionFinalDestination::onTriggerExit(Collider& other) {
    if (!other.sceneObject().compareTag("Player")) return;
    if (!OptimizationsANR::IsLowEnd()) {
        if (ParkingCameraSystem* cams = parkingCameraSystem.get()) {
            // Lifts the hold set by ShowCameraParking, so that the detection volume can hide the
            // view again.
            cams->dontHideAuto = false;
            cams->ShowCamera();
        }
    }
    // Leaving disarms the bay, and update does nothing until the next accepted entry.
    startTimer = false;
    if (ParkingLevelManager* p = parkingLevelManager.get()) p->ClosePrecision();
}

void ParkingPrecisionFinalDestination::update() {
    if (!startTimer || reached) return;
    const VehicleController* vehicle = controller.get();
    // With the speed check on, a missing vehicle fails it; with the check off, speed passes
    // without a vehicle.
    checkingSpeed = !useSpeedCheck || (vehicle && vehicle->speed() < 1.0f);
    if (!useAngleCheck) {
        checkingAngle = true;
    } else if (vehicle) {
        const float off = std::abs(deltaAngle(vehicle->transform().eulerAngles().y, transform().eulerAngles().y));
        // Being 3 degrees off passes, while 12 degrees brings up the precision prompt. This may
        // ask every frame, which AskForPrecision allows for by activating only an inactive prompt.
        if (off < 5.0f) checkingAngle = true;
        else if (ParkingLevelManager* p = parkingLevelManager.get()) p->AskForPrecision();
    }
    // Coverage needs as many detectors entered as the list holds: with four, a count of 3 keeps
    // the bay waiting. An empty list passes at once.
    checkingColliders = hitColsCount >= static_cast<int>(allDetectors.size());
    if (checkingSpeed && checkingAngle && checkingColliders) {
        for (const auto& m : allDetectorsMeshes) {
            if (MeshRenderer* r = m.get()) r->setEnabled(false);
        }
        startTimer = false;
        reached = true;
        if (GameControllerScript* gc = gameControllerOf(levelManager)) gc->CloseParkingBar();
        complete();
    }
}

// Called once from update, after all checks pass. The body is looked up from the collider stored
// at entry, and the showcase camera needs the vehicle stored there too.
void ParkingPrecisionFinalDestination::complete() {
    if (Transform* p = player.get()) {
        if (RigidBody* b = p->sceneObject().getComponentInParent<RigidBody>()) b->setKinematic(true);
    }
    if (StopPlayer* s = stopPlayer.get()) s->StopPlayerKinematic(transform());
    if (SceneObject* fx = completeEffect.get()) fx->setActive(true);
    reached = true;
    if (ModificationCameraPreview* preview = cameraPreview.get()) {
        if (VehicleController* v = controller.get()) preview->InitiateCamera(v->transform());
    }
    if (ParkingLevelManager* p = parkingLevelManager.get()) p->waitingForLevelComplete = true;
    if (GameEvent* e = onDoneParking.get()) e->Raise();
    invoke("LevelClear", 4.0);
}

void ParkingPrecisionFinalDestination::LevelClear() {
    if (GameControllerScript* gc = gameControllerOf(levelManager)) gc->LevelClear();
}

} // namespace hh
