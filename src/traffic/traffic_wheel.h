// TrafficWheel: spins a wheel about its own x axis by a fixed angle every frame.
#pragma once

#include "platform/core/component.h"

namespace hh {

class TrafficWheel : public Component {
public:
    float speed = 10.0f;
    void update() override;
};

} // namespace hh
