// TrafficLightController: switches chosen crossings' light networks off for a level.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "traffic/traffic_light_network.h"

#include <string>
#include <vector>

namespace hh {

class TrafficLightController : public Component {
public:
    std::vector<Ref<TrafficLightNetwork>> allLights;

    /// Indexes separated by commas; a piece that is not a whole number closes none.
    void CloseLights(const std::string& lightToClose);
    void CloseLights(int lightToClose);
};

} // namespace hh
