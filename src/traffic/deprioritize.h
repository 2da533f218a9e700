// Deprioritize: on a virtual camera, hands the view away (priority 0) a few seconds after start.
#pragma once

#include "platform/core/component.h"

namespace hh {

class Deprioritize : public Component {
public:
    Deprioritize();
    float delayTime = 4.0f;
    void start() override { LowerPriorityInTime(delayTime); }
    void LowerPriorityInTime(float afterTime) { invoke("Deprio", afterTime); }

private:
    void Deprio();
};

} // namespace hh
