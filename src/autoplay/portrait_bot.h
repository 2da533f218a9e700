// PortraitBot: plays a portrait parking level by itself through the portrait controls: it holds and
// lifts the pedal area as a thumb would, and steers with the steering slider, along the course's
// guide line onto the pad.
#pragma once

#include "autoplay/pure_pursuit.h"
#include "platform/core/component.h"

#include <vector>

namespace hh {

class SteeringController;
class VehicleInputPanel;

class PortraitBot : public Component {
public:
    std::vector<Vec3> guide;
    float cruiseSpeed = 4.0f; // m/s

    void fixedUpdate() override;

private:
    bool m_planned = false;
    PurePursuit m_pilot;
    Ref<SteeringController> m_pedal;
    Ref<VehicleInputPanel> m_panel;
};

} // namespace hh
