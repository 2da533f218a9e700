/*
 * Drives both groups of lights of a crossing from one endless routine, so they cannot drift apart.
 * The three light methods are named for what the parallel group shows, and set the perpendicular
 * group to match. Enabling draws the phase at which the routine begins.
 */
#include "traffic/traffic_light_network.h"

#include "platform/core/engine.h"

namespace hh {

void TrafficLightNetwork::GreenLight() {
    for (auto& l : trafficLightsParallel) if (l) l->GreenLight();
    for (auto& l : trafficLightsPerpendicular) if (l) l->RedLight();
}

void TrafficLightNetwork::OrangeLight() {
    for (auto& l : trafficLightsParallel) if (l) l->OrangeLight();
    for (auto& l : trafficLightsPerpendicular) if (l) l->OrangeLight();
}

// Red here means the crossing road gets its green.
void TrafficLightNetwork::RedLight() {
    for (auto& l : trafficLightsParallel) if (l) l->RedLight();
    for (auto& l : trafficLightsPerpendicular) if (l) l->GreenLight();
}

void TrafficLightNetwork::onEnable() {
    randNum = engine().random().range(0, 3);
    startRoutine(cycle());
}

Routine TrafficLightNetwork::cycle() {
    int phase = randNum;
    for (;;) {
        switch (phase) {
        case 0: GreenLight(); co_await waitForSeconds(greenLightTime); break;
        case 1: OrangeLight(); co_await waitForSeconds(yellowLightTime); break;
        case 2: RedLight(); co_await waitForSeconds(redLightTime); break;
        default:
            // The crossing road shows yellow before red too: no green ever turns straight to red.
            for (auto& l : trafficLightsPerpendicular) if (l) l->OrangeLight();
            co_await waitForSeconds(yellowLightTime);
            break;
        }
        // Phase 3 wraps to 0. With the default times a full round lasts 20 + 4 + 20 + 4 = 48 s.
        phase = (phase + 1) % 4;
    }
}

} // namespace hh
