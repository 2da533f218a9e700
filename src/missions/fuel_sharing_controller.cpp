/*
 * Runs the hose link on flags polled every frame. A short routine after start attaches the
 * player's end and turns measuring on; update then refreshes the slack and, once none is left,
 * sets the game-over flag and starts the break routine. Taking the pipe away sets a second flag
 * that keeps update from acting. Whichever flag is set first decides: a removed pipe cannot break,
 * and a break already under way still runs to its end.
 */
#include "missions/fuel_sharing_controller.h"

#include "gameplay/game_controller_script.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"

#include <algorithm>

namespace hh {

FuelSharingController::FuelSharingController() {
    registerMethod("StartTheLine", [this] { StartTheLine(); });
    registerMethod("DisablePipe", [this] { DisablePipe(); });
}

void FuelSharingController::start() {
    if (!gameController) gameController = engine().findObjectOfType<GameControllerScript>();
    // A bar the scene left empty counts as no slack at all.
    if (const Image* bar = distanceBar.get()) m_slack = bar->fillAmount;
    startRoutine(attachToPlayer());
}

Routine FuelSharingController::attachToPlayer() {
    co_await waitForSeconds(0.25);
    VehicleController* player = VehicleRegistry::of(engine()).playerVehicle();
    // Checked after the wait, because the hose may have broken or been removed in that quarter
    // second. Without a player vehicle the routine ends and measuring is not tried again.
    if (!player || gameOver || m_pipeRemoved) co_return;
    playerTruck = player->transform();
    if (SceneObject* end = playerCubeEnd.get()) {
        end->transform().setParent(&player->transform(), false);
        end->transform().setLocalPosition(Vec3(0.0f));
    }
    if (SceneObject* holder = distanceBarHolder.get()) holder->setActive(true);
    measure();
    canCountDistance = true;
}

void FuelSharingController::measure() {
    const Transform* player = playerTruck.get();
    const Transform* friendly = friendlyTruck.get();
    // A missing truck or a limit of zero or less keeps the last slack, and the division below
    // never sees zero.
    if (!player || !friendly || maxAllowedDistance <= 0.0f) return;
    distance = glm::length(player->position() - friendly->position());
    // With a limit of 30, a distance of 12 gives (30 - 12) / 30 = 0.6; 30 or more gives 0.
    m_slack = std::clamp((maxAllowedDistance - distance) / maxAllowedDistance, 0.0f, 1.0f);
    if (Image* bar = distanceBar.get()) bar->fillAmount = m_slack;
}

void FuelSharingController::update() {
    if (gameOver || m_pipeRemoved) return;
    if (canCountDistance) measure();
    // Tested even while measuring is off, so a bar that starts at 0 breaks the hose before the
    // player's end is attached.
    if (m_slack > 0.0f) return;
    gameOver = true;
    canCountDistance = false;
    startRoutine(breakHose());
    toDoOnDistanceCrossed.invoke();
}

Routine FuelSharingController::breakHose() {
    if (SceneObject* fx = explosion.get()) {
        fx->setActive(true);
        if (const SceneObject* end = playerCubeEnd.get(); end && end->transform().parent()) {
            fx->transform().setParent(end->transform().parent(), false);
            fx->transform().setLocalPosition(Vec3(0.0f, 2.0f, 0.0f));
        }
    }
    for (const Ref<SceneObject>& part : {playerCubeEnd, friendlyTruckCube, spline}) {
        if (SceneObject* o = part.get()) o->setActive(false);
    }
    // Real time, so a slowed or paused game clock does not delay the failure.
    co_await waitForSecondsRealtime(2.0);
    // The level may have ended some other way meanwhile.
    GameControllerScript* gc = gameController.get();
    if (gc && !gc->levelOver()) gc->LevelFailed();
}

void FuelSharingController::StartTheLine() {
    if (m_lineStarted || gameOver) return;
    m_lineStarted = true;
    SceneObject* cube = friendlyTruckCube.get();
    Transform* truck = friendlyTruck.get();
    if (cube && truck) {
        // The callback runs after the move, when either object may be gone, so it holds references
        // and looks them up again.
        Ref<SceneObject> cubeRef = *cube;
        Ref<Transform> truckRef = *truck;
        tweens().move(cube->transform(), truck->position(), 1.0f).onComplete([cubeRef, truckRef] {
            SceneObject* c = cubeRef.get();
            Transform* t = truckRef.get();
            if (!c || !t) return;
            c->transform().setParent(t, false);
            c->transform().setLocalPosition(Vec3(0.0f));
        });
    }
    startRoutine(setTruckOff());
}

Routine FuelSharingController::setTruckOff() {
    co_await waitForSecondsRealtime(1.5);
    // A hose that broke during the wait leaves the friendly truck standing.
    if (gameOver) co_return;
    if (const Transform* truck = friendlyTruck.get()) {
        if (auto* follower = truck->sceneObject().getComponent<WaypointFollower>()) follower->setEnabled(true);
    }
}

void FuelSharingController::DisablePipe() {
    m_pipeRemoved = true;
    canCountDistance = false;
    for (const Ref<SceneObject>& part : {playerCubeEnd, friendlyTruckCube, spline, distanceBarHolder}) {
        if (SceneObject* o = part.get()) o->setActive(false);
    }
}

} // namespace hh
