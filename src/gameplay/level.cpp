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
template <class C>
void showComponentObject(const Ref<C>& c, bool on) {
    if (C* p = c.get()) p->sceneObject().setActive(on);
}
/// The camera sits at the target plus a world offset, follows it and looks at it.
void aim(VirtualCamera& cam, Transform& target, const Vec3& offset) {
    cam.transform().setPosition(target.position() + offset);
    cam.followSpace = FollowSpace::World;
    cam.followOffset = offset;
    cam.follow = &target;
    cam.lookAt = &target;
}
template <class C>
void placeAt(const Ref<C>& c, const Transform& at) {
    if (C* p = c.get()) p->transform().setPositionAndRotation(at.position(), at.rotation());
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

    const Transform* dest = chosen->destinationPoint.get();
    switch (chosen->currentModeType) {
    case ModeType::EasyParking:
        if (dest) placeAt(LevelCompleteParkingPrecision, *dest);
        showComponentObject(LevelCompleteParkingPrecision, true);
        showComponentObject(LevelCompleteParking, false);
        showComponentObject(LevelCompleteObject, false);
        showComponentObject(NewLevelCompleteObject, false);
        break;
    case ModeType::Career:
        if (dest) placeAt(NewLevelCompleteObject, *dest);
        showComponentObject(NewLevelCompleteObject, true);
        showComponentObject(LevelCompleteParking, false);
        showComponentObject(LevelCompleteParkingPrecision, false);
        showComponentObject(LevelCompleteObject, false);
        break;
    case ModeType::HardParking:
        if (dest) placeAt(LevelCompleteParking, *dest);
        showComponentObject(LevelCompleteParking, true);
        showComponentObject(LevelCompleteObject, false);
        showComponentObject(LevelCompleteParkingPrecision, false);
        showComponentObject(NewLevelCompleteObject, false);
        break;
    case ModeType::FreeRoam:
    case ModeType::Multiplayer:
        showComponentObject(LevelCompleteParking, false);
        showComponentObject(LevelCompleteParkingPrecision, false);
        showComponentObject(LevelCompleteObject, false);
        break;
    default: break;
    }
    // The destination's intro shot shows the destination this mode put in place, not the shared final
    // object, which career and parking levels leave hidden where the scene made it.
    Component* shown = nullptr;
    switch (chosen->currentModeType) {
    case ModeType::EasyParking: shown = LevelCompleteParkingPrecision.get(); break;
    case ModeType::Career: shown = NewLevelCompleteObject.get(); break;
    case ModeType::HardParking: shown = LevelCompleteParking.get(); break;
    default: break;
    }
    if (!shown) shown = LevelCompleteObject.get();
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
