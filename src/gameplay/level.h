// Levels of the gameplay scene: each Level holds its start point, destination point, checkpoint chain
// and objects; the LevelController opens the chosen one and places its destination and intro cameras;
// the LevelManager holds the spawn point and the scene-wide references of the levels.
#pragma once

#include "events/game_event_listener_mb.h"
#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "progress/game_types.h"

#include <vector>

namespace hh {

class Checkpoint;
class FinalDestination;
class GameControllerScript;
class NewCareerFinalDestination;
class ParkingFinalDestination;
class ParkingPrecisionFinalDestination;
class VirtualCamera;
class waterCollision;

class Level : public Component {
public:
    Ref<Transform> instantiationPoint;
    Ref<Transform> destinationPoint;
    Ref<Checkpoint> checkpointManager;
    Ref<SceneObject> levelElements;
    std::vector<Ref<SceneObject>> toClose;
    std::vector<Ref<SceneObject>> toOpen;
    CallbackList toDoOnStartLevel;
    CallbackList OnLevelCompleteEvent;
    bool toLoadTraffic = false;
    bool toShowAds = true;
    bool currentLevel = false;
    ModeType currentModeType = ModeType::Career;
    int hitsAllowed = 0;
    bool startingCamera = false;
    Ref<Transform> startingCameraPosition;

    void Open();
    void Completed() { OnLevelCompleteEvent.invoke(); }
};

class LevelManager : public Component {
public:
    Ref<Transform> instPoint;
    Ref<FinalDestination> finalDestination;
    std::vector<Ref<waterCollision>> waterCollisions;
    Ref<GameControllerScript> gameController;

    void start() override;
};

class LevelController : public Component {
public:
    std::vector<Ref<Level>> allLevels;
    Ref<Level> freeRoam;
    Ref<VirtualCamera> instCamera, destCamera;
    std::vector<Vec3> positionOffsetsInitCam, positionOffsetsDestCam;
    Ref<Transform> parkingModePosition;
    Ref<FinalDestination> LevelCompleteObject;
    Ref<ParkingFinalDestination> LevelCompleteParking;
    Ref<ParkingPrecisionFinalDestination> LevelCompleteParkingPrecision;
    Ref<NewCareerFinalDestination> NewLevelCompleteObject;
    Ref<LevelManager> levelController;
    Ref<GameControllerScript> gameController;

    void awake() override;
    void start() override;

    Level* selected() const { return selectedLevel.get(); }

private:
    Ref<Level> selectedLevel;
    Ref<Transform> instPoint, destPoint;
};

/// Runs a callback list when its event is raised, but only while its level is the one being played.
class LevelEventResponse : public GameEventListenerMB {
public:
    CallbackList toInvokeOnEventRaisedForThisLevel;
    void OnEventRaised() override;
};

/// Marks a level's spawn point in the scene.
class InstantiationPoint : public Component {};

} // namespace hh
