// The base of every listener component: registers its record with the event while enabled and reacts
// through the overridable OnEventRaised.
#pragma once

#include "events/game_event.h"
#include "platform/core/callback_list.h"
#include "platform/core/component.h"

namespace hh {

class GameEventListenerMB : public Component {
public:
    GameEventListener listener;
    /// Each delivery writes "Event_{event}_Raised_on_{object}" to the log.
    bool debug = false;

    void onEnable() override;
    void onDisable() override;
    /// Base behaviour: the debug line. Overrides call it first, then do their own work.
    virtual void OnEventRaised() {
        if (debug) logRaised(); // inline: a raise walks many listeners, nearly all quiet
    }

private:
    void logRaised() const;
};

/// Invokes a callback list when its event is raised, at once or after a delay.
class GameEventListenerCallbackList : public GameEventListenerMB {
public:
    GameEventListenerCallbackList();
    CallbackList toInvokeOnRaise;
    bool delay = false;
    float delayTime = 0.0f;

    void OnEventRaised() override;
    void DelayedAction();
};

/// Has no fields and no behaviour; scenes use it as a marker.
class GameEventVGOListener : public Component {};

/// Invokes its callback list a given time after PlayEventDelay is called (bound to callback lists and
/// animation events in the scene).
class DelayedCallbackListPlay : public Component {
public:
    DelayedCallbackListPlay();
    CallbackList toPlay;
    void PlayEventDelay(float delayTime);
    void PlayNow();
};

} // namespace hh
