/*
 * Shows one colour at a time on a traffic light, either by its own timed routine or on calls from
 * outside. Both ways end in show(), which keeps the lamp objects and the colour flags in step.
 */
#include "traffic/traffic_light_system.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace hh {

void TrafficLightSystem::show(bool red, bool yellow, bool green) {
    for (auto& o : Red) if (o) o->setActive(red);
    for (auto& o : Yellow) if (o) o->setActive(yellow);
    for (auto& o : Green) if (o) o->setActive(green);
    redLightBool = red;
    yellowLightBool = yellow;
    greenLightBool = green;
}

void TrafficLightSystem::RedLight() { show(true, false, false); }
void TrafficLightSystem::OrangeLight() { show(false, true, false); }
void TrafficLightSystem::GreenLight() { show(false, false, true); }

void TrafficLightSystem::onEnable() {
    // Under a network the light starts no cycle of its own, which would fight the network's calls.
    if (controlledByNetwork) return;
    randNum = engine().random().range(0, 3);
    redLightBool = yellowLightBool = greenLightBool = false;
    startRoutine(cycle());
}

Routine TrafficLightSystem::cycle() {
    // Green, yellow, red, green...: the drawn phase says where the cycle begins.
    int phase = randNum;
    for (;;) {
        // Tested once per phase before the lamps change, so a disabled light leaves the loop
        // without switching them again.
        if (!enabled()) co_return;
        switch (phase) {
        case 0: GreenLight(); co_await waitForSeconds(greenLightTime); break;
        case 1: OrangeLight(); co_await waitForSeconds(yellowLightTime); break;
        default: RedLight(); co_await waitForSeconds(redLightTime); break;
        }
        phase = (phase + 1) % 3;
    }
}

} // namespace hh
