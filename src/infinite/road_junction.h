// RoadJunction: the volume of a junction piece where waypoint traffic cars wait 6 s before crossing.
#pragma once

#include "platform/core/component.h"

namespace hh {

class RoadJunction : public Component {
public:
    float waitSeconds = 6.0f;
    void onTriggerEnter(Collider& other) override;
};

} // namespace hh
