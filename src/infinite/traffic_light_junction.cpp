/*
 * Runs the signal cycle as a chain of routines. start gives the heads their hold time and begins
 * route 1; each phase takes its own two heads from yellow through green to red and then starts the
 * other route's phase.
 */
#include "infinite/traffic_light_junction.h"

#include "infinite/red_light_status.h"
#include "platform/core/scene_object.h"

namespace hh {

TrafficLightJunction* TrafficLightJunction::instance = nullptr;

void TrafficLightJunction::awake() { instance = this; }

void TrafficLightJunction::onDestroy() {
    if (instance == this) instance = nullptr;
}

void TrafficLightJunction::start() {
    // The longest wait, from closing yellow to the next green, is the green time plus four yellows
    // of 1.5 s. With 15 s of green that is 21 s, inside the 30 s hold.
    const float hold = TimeForSignalToRemainGreenInSeconds + 15.0f;
    for (const Ref<SceneObject>& h : {TrafficLight1, TrafficLight2, TrafficLight3, TrafficLight4})
        if (SceneObject* o = h.get())
            if (auto* s = o->getComponent<RedLightStatus>()) s->holdSeconds = hold;
    allowTrafficRoute1();
}

void TrafficLightJunction::allowTrafficRoute1() { startRoutine(phase(true)); }
void TrafficLightJunction::allowTrafficRoute2() { startRoutine(phase(false)); }

Routine TrafficLightJunction::phase(bool route1) {
    const auto heads = [this, route1](void (RedLightStatus::*fn)()) {
        const Ref<SceneObject>* pair[2] = {route1 ? &TrafficLight1 : &TrafficLight3, route1 ? &TrafficLight2 : &TrafficLight4};
        for (const Ref<SceneObject>* h : pair)
            if (SceneObject* o = h->get())
                if (auto* s = o->getComponent<RedLightStatus>()) (s->*fn)();
    };
    heads(&RedLightStatus::enableYellow);
    co_await waitForSeconds(1.5);
    // Changes only at green, so the previous route stays the enabled one through its closing
    // yellow and this opening yellow.
    route1Enabled = route1;
    heads(&RedLightStatus::enableGreen);
    co_await waitForSeconds(TimeForSignalToRemainGreenInSeconds);
    heads(&RedLightStatus::enableYellow);
    co_await waitForSeconds(1.5);
    heads(&RedLightStatus::enableRed);
    // The chain is the only loop, so another call to either allowTraffic method would run a second
    // cycle beside it.
    if (route1) allowTrafficRoute2();
    else allowTrafficRoute1();
}

} // namespace hh
