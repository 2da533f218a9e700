/*
 * Keeps a component's listener record registered with its event while the component is enabled,
 * and turns each raise into a virtual OnEventRaised call. The list-invoking subclass then fires
 * its callbacks at once or through a delayed call. Delayed calls find their method by name, so the
 * constructors register each name that invoke uses.
 */
#include "events/game_event_listener_mb.h"

#include "platform/core/engine.h"

namespace hh {

void GameEventListenerMB::onEnable() {
    if (!listener.Event) {
        // A listener with no event can never hear anything; say so instead of failing quietly.
        engine().log().warnf("Listener {} has no event to listen to", describe());
    }
    listener.RegisterSelf();
    // Keyed by this, so onDisable can remove the same hook; the lambda captures nothing and gets
    // the component back through self.
    listener.eventRaise.add(this, [](void* self) { static_cast<GameEventListenerMB*>(self)->OnEventRaised(); });
}

void GameEventListenerMB::onDisable() {
    listener.eventRaise.remove(this);
    listener.UnregisterSelf();
}

void GameEventListenerMB::logRaised() const {
    const GameEvent* e = listener.Event.get();
    engine().log().infof("Event_{}_Raised_on_{}", e ? e->name : std::string(), sceneObject().name);
}

GameEventListenerCallbackList::GameEventListenerCallbackList() {
    registerMethod("DelayedAction", [this] { DelayedAction(); });
}

void GameEventListenerCallbackList::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    if (delay) {
        invoke("DelayedAction", delayTime);
    } else {
        toInvokeOnRaise.invoke();
    }
}

void GameEventListenerCallbackList::DelayedAction() { toInvokeOnRaise.invoke(); }

DelayedCallbackListPlay::DelayedCallbackListPlay() { registerMethod("PlayNow", [this] { PlayNow(); }); }

void DelayedCallbackListPlay::PlayEventDelay(float delayTime) { invoke("PlayNow", delayTime); }

void DelayedCallbackListPlay::PlayNow() { toPlay.invoke(); }

} // namespace hh
