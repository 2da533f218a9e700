// Fuel sharing: the player's truck is joined by a hose to a friendly truck that drives off along its
// waypoints. A bar shows the slack left; when the trucks drift as far apart as the hose allows, the
// hose explodes and, 2 s later (real time), the level fails.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

namespace hh {

class GameControllerScript;
class Image;

class FuelSharingController : public Component {
public:
    FuelSharingController();

    Ref<SceneObject> playerCubeEnd;
    Ref<SceneObject> friendlyTruckCube;
    /// The hose drawn between the two ends.
    Ref<SceneObject> spline;
    float distance = 0.0f;
    float maxAllowedDistance = 30.0f;
    Ref<Image> distanceBar;
    Ref<SceneObject> distanceBarHolder;
    /// Carries the WaypointFollower that drives it off.
    Ref<Transform> friendlyTruck;
    Ref<Transform> playerTruck;
    CallbackList toDoOnDistanceCrossed;
    Ref<SceneObject> explosion;
    /// The level's controller, told when the hose breaks; found at start when the scene leaves it empty.
    Ref<GameControllerScript> gameController;

    void start() override;
    void update() override;

    /// Sends the hose end over to the friendly truck and sets the truck off 1.5 s later.
    void StartTheLine();
    /// Takes the hose away (the mission is over): it can no longer break.
    void DisablePipe();

    bool isGameOver() const { return gameOver; }
    bool isMeasuring() const { return canCountDistance; }
    bool lineStarted() const { return m_lineStarted; }
    bool pipeRemoved() const { return m_pipeRemoved; }
    /// Slack left, 0 to 1 (what the bar shows).
    float slack() const { return m_slack; }

private:
    Routine attachToPlayer();
    Routine breakHose();
    Routine setTruckOff();
    void measure();

    bool gameOver = false;
    bool canCountDistance = false;
    bool m_pipeRemoved = false;
    bool m_lineStarted = false;
    float m_slack = 1.0f;
};

} // namespace hh
