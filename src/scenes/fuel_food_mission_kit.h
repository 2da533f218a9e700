// Pieces the fuel, food-truck and cargo-plane missions share in the gameplay scene: a canvas of the
// mission's own, the career bay kept shut until the mission is done, and small watchers that wire a
// mission to the moments it waits for (the player's engine running, the arrival in the bay).
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "scenes/ui_kit.h"

namespace hh {

class Level;
class MissionProgress;
class NewCareerFinalDestination;

/// Where a mission's objects go: the level's elements, shown only while the level is open.
SceneObject& missionParent(Level& level, SceneObject& levelObject);

/// A screen canvas under the level's object, drawn above the heads-up display.
SceneObject& missionCanvas(Scene& scene, SceneObject& levelObject, const std::string& name);

/// Keeps the level's career bay shut until the mission has done `stepsNeeded` steps.
class BayGate : public Component {
public:
    Ref<MissionProgress> progress;
    int stepsNeeded = 1;
    void start() override;
    void update() override;
    bool isOpen() const { return m_open; }

private:
    Ref<Collider> m_gate;
    bool m_open = false;
};

/// The career bay of the level takes the player only after `stepsNeeded` of the mission's steps.
void shutDestinationUntil(SceneObject& parent, MissionProgress& progress, int stepsNeeded);

/// The level's mission progress (the level object carries one).
MissionProgress& missionProgressOf(SceneObject& levelObject);

/// Runs `onEngineRunning` once, `delay` game seconds after the player's vehicle first has its engine
/// running.
class WhenEngineRuns : public Component {
public:
    float delay = 1.0f;
    CallbackList onEngineRunning;
    void update() override;

private:
    float m_waited = 0.0f;
    bool m_done = false;
};

/// Runs `onArrived` once, when the level's career bay has taken the player in.
class WhenPlayerArrives : public Component {
public:
    CallbackList onArrived;
    void start() override;
    void update() override;

private:
    Ref<NewCareerFinalDestination> m_bay;
    bool m_done = false;
};

/// Gives the player's vehicle the food truck's serving hatch, awning and sign once it is there.
class FoodTruckDresser : public Component {
public:
    void update() override;

private:
    bool m_done = false;
};

/// Keeps the player's vehicle from being driven until `released` (a cut-scene plays meanwhile).
class PlayerControlLock : public Component {
public:
    void update() override;
    void release();
    bool locked() const { return !m_released; }

private:
    bool m_released = false;
};

} // namespace hh
