// Starts a level's machine operation a moment after the player's vehicle has been spawned (once play
// has begun), and counts each load set down as a step of the mission.
#pragma once

#include "events/game_event_listener_mb.h"

namespace hh {

class MissionProgress;

class MachineMission : public GameEventListenerMB {
public:
    MachineMission();

    Ref<MissionProgress> progress;
    /// Seconds from the vehicle's spawn to the start of the operation.
    float beginDelay = 1.0f;
    /// Run once, when the operation starts.
    CallbackList onBegin;

    bool begun() const { return m_begun; }
    /// One load set down; the last one completes the mission.
    void loadPlaced();

    /// The player's vehicle has been spawned.
    void OnEventRaised() override;

private:
    void Begin();
    bool m_begun = false;
};

} // namespace hh
