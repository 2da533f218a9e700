// The parking bays: the hard-parking bay cleared by driving in, and the precision bay cleared only
// when the vehicle covers every detector, stands still and (where asked) lines up with the bay.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace hh {

class AudioSource;
class LevelManager;
class MeshRenderer;
class ModificationCameraPreview;
class OnPlayerTriggerEvent;
class ParkingCameraSystem;
class ParkingLevelManager;
class StopPlayer;
class VehicleController;
class GameEvent;

// Clears on the first touch by a collider tagged Player, with no check of speed, angle or
// position.
class ParkingFinalDestination : public Component {
public:
    ParkingFinalDestination();
    // Latched by the first accepted entry and not reset by this class.
    bool reached = false;
    Ref<LevelManager> levelManager;
    Ref<SceneObject> completeEffect;
    Ref<ModificationCameraPreview> cameraPreview;
    Ref<ParkingLevelManager> parkingLevelManager;
    Ref<AudioSource> winSound;

    void onTriggerEnter(Collider& other) override;

private:
    void LevelClear();
};

// Entry arms the bay, update judges the parking and exit disarms it.
class ParkingPrecisionFinalDestination : public Component {
public:
    ParkingPrecisionFinalDestination();
    bool reached = false;
    Ref<LevelManager> levelManager;
    Ref<SceneObject> completeEffect;
    Ref<ModificationCameraPreview> cameraPreview;
    Ref<ParkingLevelManager> parkingLevelManager;
    Ref<ParkingCameraSystem> parkingCameraSystem;
    // Its size is the coverage required, so each entry should point to a detector.
    std::vector<Ref<OnPlayerTriggerEvent>> allDetectors;
    // Switched off when the parking is accepted.
    std::vector<Ref<MeshRenderer>> allDetectorsMeshes;
    // Asks for a heading within 5 degrees of the bay's.
    bool useAngleCheck = false;
    // Refuses an entry whose heading is 90 to 270 degrees away from the bay's.
    bool useReverseCheck = false;
    // Asks for a speed below 1.
    bool useSpeedCheck = false;
    Ref<StopPlayer> stopPlayer;
    Ref<GameEvent> onDoneParking;

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    int detectorsCovered() const { return hitColsCount; }
    // True while the bay is armed, not once the parking is done; reached tells that.
    bool accepted() const { return startTimer; }

private:
    void complete();
    void LevelClear();

    // Raised and lowered by the detectors' enter and exit callbacks hooked in start.
    int hitColsCount = 0;
    bool startTimer = false;
    bool checkingAngle = false, checkingSpeed = false, checkingColliders = false;
    Ref<Transform> player;
    Ref<VehicleController> controller;
};

} // namespace hh
