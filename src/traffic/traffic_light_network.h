// TrafficLightNetwork: one cycle for a crossing. The parallel group shows green while the
// perpendicular group shows red and the other way round, with an all-yellow phase between, and the
// crossing road's yellow before its red (the parallel group stays red meanwhile).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "traffic/traffic_light_system.h"

#include <vector>

namespace hh {

class TrafficLightNetwork : public Component {
public:
    std::vector<Ref<TrafficLightSystem>> trafficLightsPerpendicular;
    std::vector<Ref<TrafficLightSystem>> trafficLightsParallel;

    void GreenLight();
    void OrangeLight();
    void RedLight();

    void onEnable() override;
    int startingPhase() const { return randNum; }

private:
    Routine cycle();

    int redLightTime = 20;
    int yellowLightTime = 4;
    int greenLightTime = 20;
    int randNum = 0;
};

} // namespace hh
