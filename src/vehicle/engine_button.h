// EngineButton: one of the engine start buttons. The one the player pressed marks itself; when the
// engine-started event comes, every other one runs its callbacks (it hides its own prompt).
#pragma once

#include "events/game_event_listener_mb.h"
#include "platform/core/callback_list.h"

namespace hh {

class EngineButton : public GameEventListenerMB {
public:
    bool hasBeenPressed = false;
    CallbackList toDoIfOtherButtonPressed;

    void GetPressed() { hasBeenPressed = true; }
    void OnEventRaised() override;
};

} // namespace hh
