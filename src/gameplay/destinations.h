// The two ways a career level ends: the career bay that pulls the vehicle in and clears the level 4 s
// later, and the parking-bar bay where the vehicle must stay inside for a second while the bar fills.
#pragma once

#include "platform/core/component.h"

namespace hh {

class AudioSource;
class GameControllerScript;
class LevelController;
class LevelManager;
class VehicleController;
class VirtualCamera;

class NewCareerFinalDestination : public Component {
public:
    Ref<LevelController> levelManager;
    Ref<SceneObject> particleEffect;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    bool arrived() const { return m_arrived; }

private:
    Routine celebrate();
    Ref<AudioSource> celebrationSound;
    bool m_arrived = false;
};

class FinalDestination : public Component {
public:
    FinalDestination();
    bool reverseParking = false;
    Ref<LevelManager> levelManager;
    Ref<Transform> MidPoint;
    float distanceIs = 0.0f;
    float fill_value = 0.0f;
    float minimumDistance = 0.0f;
    float delaytime = 2.0f;
    Ref<VirtualCamera> Cam;

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    bool isTiming() const { return startTimer; }
    bool isOver() const { return levelIsOver; }

private:
    GameControllerScript* gameController() const;
    void LevelClear();

    bool startTimer = false;
    float timer = 0.0f;
    float maxDistance = 0.0f;
    Ref<VehicleController> controller;
    bool levelIsOver = false;
};

} // namespace hh
