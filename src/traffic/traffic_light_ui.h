// TrafficLightUI: shows a chosen traffic light's colour on a screen panel while in use.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "traffic/traffic_light_system.h"

namespace hh {

class TrafficLightUI : public Component {
public:
    Ref<SceneObject> trafficLightUIPanel, redLight, yellowLight, greenLight;
    Ref<TrafficLightSystem> trafficLightSystem;

    void ToggleLights(bool on, TrafficLightSystem* trafficLight);
    bool showing() const { return showThis; }
    void update() override;

private:
    bool showThis = false;
};

} // namespace hh
