#include "gameplay/level.h"

#include "gameplay/checkpoint.h"
#include "gameplay/destinations.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/water_collision.h"
#include "parking/parking_destinations.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "progress/prefs_manager.h"

namespace hh {

namespace {
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get()) s->setActive(on);
}
/// The camera sits at the target plus a world offset, follows it and looks at it.
void aim(VirtualCamera& cam, Transform& target, const Vec3& offset) {
    cam.transform().setPosition(target.position() + offset);
    cam.followSpace = FollowSpace::World;
    cam.followOffset = offset;
    cam.follow = &target;
    cam.lookAt = &target;
}
} // namespace

void Level::Open() {
    currentLevel = true;
    if (Checkpoint* chain = checkpointManager.get()) {
        chain->isCurrentLevel = true;
        chain->sceneObject().setActive(true);
    }
    show(levelElements, true);
    for (const auto& o : toClose) show(o, false);
    for (const auto& o : toOpen) show(o, true);
    toDoOnStartLevel.invoke();
}

void LevelManager::start() {
    for (const Ref<waterCollision>& w : waterCollisions) {
        if (waterCollision* water = w.get()) water->gameManagerScript = gameController;
    }
}

void LevelController::awake() {
    for (const Ref<Level>& r : allLevels) {
        Level* l = r.get();
        if (!l) continue;
        if (Checkpoint* chain = l->checkpointManager.get()) chain->sceneObject().setActive(false);
        l->currentLevel = false;
        show(l->levelElements, false);
        for (const auto& o : l->toClose) show(o, true);
    }
    if (allLevels.empty()) {
        engine().log().error("The gameplay scene has no levels to open");
        return;
    }
    Level* chosen = allLevels.front().get();
    if (PrefsManager::IsFreeRoam() || PrefsManager::IsMultiplayer()) {
        chosen = freeRoam.get();
    } else {
        const int index = PrefsManager::GetSelectedLevel();
        if (index >= 0 && index < static_cast<int>(allLevels.size())) {
            chosen = allLevels[static_cast<size_t>(index)].get();
        } else {
            // A save from another version, or repaired by hand: play the first level rather than none.
            engine().log().errorf("SelectedLevel {} is not a level of this scene ({} levels); opening level 0", index,
                                  allLevels.size());
        }
    }
    if (!chosen) return;
    selectedLevel = chosen;

    if (LevelManager* lm = levelController.get()) lm->instPoint = chosen->instantiationPoint;
    instPoint = chosen->instantiationPoint;

    // Each mode with a destination of its own puts it at the level's destination point and shows only
    // it; free roam and multiplayer have none, so no drive through the town pays.
    const ModeType mode = chosen->currentModeType;
    const bool ownDestination = mode == ModeType::EasyParking || mode == ModeType::Career || mode == ModeType::HardParking;
    Component* own = mode == ModeType::EasyParking ? static_cast<Component*>(LevelCompleteParkingPrecision.get())
                     : mode == ModeType::Career    ? static_cast<Component*>(NewLevelCompleteObject.get())
                     : mode == ModeType::HardParking ? static_cast<Component*>(LevelCompleteParking.get())
                                                     : nullptr;
    if (ownDestination || mode == ModeType::FreeRoam || mode == ModeType::Multiplayer) {
        const Transform* dest = chosen->destinationPoint.get();
        if (own && dest) own->transform().setPositionAndRotation(dest->position(), dest->rotation());
        const auto showOnlyOwn = [own](Component* c) {
            if (c) c->sceneObject().setActive(c == own);
        };
        showOnlyOwn(LevelCompleteParkingPrecision.get());
        showOnlyOwn(LevelCompleteParking.get());
        showOnlyOwn(LevelCompleteObject.get());
        showOnlyOwn(NewLevelCompleteObject.get());
        // The checkpoint chain shows the parking-bar bay as the route's last target; unless it is the
        // mode's own destination it only marks the place, and the mode's own bay alone ends the level.
        if (FinalDestination* bar = LevelCompleteObject.get()) bar->setEnabled(bar == own);
    }
    // The destination's intro shot shows the destination this mode put in place, not the shared final
    // object, which career and parking levels leave hidden where the scene made it.
    Component* shown = own ? own : LevelCompleteObject.get();
    if (shown) destPoint = &shown->transform();
    chosen->Open();
    if (GameControllerScript* gc = gameController.get()) gc->LevelStarted(*chosen);
}

void LevelController::start() {
    Level* l = selectedLevel.get();
    if (!l) return;
    // One of the offsets, never the last one of several.
    const auto pick = [this](const std::vector<Vec3>& offsets) {
        const int n = static_cast<int>(offsets.size());
        return offsets[static_cast<size_t>(engine().random().range(0, std::max(1, n - 1)))];
    };
    if (VirtualCamera* cam = instCamera.get()) {
        const Transform* fixed = l->currentModeType == ModeType::EasyParking ? parkingModePosition.get()
                                 : l->startingCamera                          ? l->startingCameraPosition.get()
                                                                              : nullptr;
        if (fixed) {
            cam->transform().setPositionAndRotation(fixed->position(), fixed->rotation());
        } else if (Transform* target = instPoint.get(); target && !positionOffsetsInitCam.empty()) {
            aim(*cam, *target, pick(positionOffsetsInitCam));
        }
    }
    if (VirtualCamera* cam = destCamera.get()) {
        if (Transform* target = destPoint.get(); target && !positionOffsetsDestCam.empty()) {
            aim(*cam, *target, pick(positionOffsetsDestCam));
        }
    }
}

void LevelEventResponse::OnEventRaised() {
    Level* l = getComponent<Level>();
    if (!l || !l->currentLevel) return;
    toInvokeOnEventRaisedForThisLevel.invoke();
    GameEventListenerMB::OnEventRaised();
}

} // namespace hh
