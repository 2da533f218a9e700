/*
 * Mirrors the lamp flags of one bound light onto three screen objects. ToggleLights binds the
 * light and opens or closes the panel; update then polls the flags every frame while the panel is
 * in use.
 */
#include "traffic/traffic_light_ui.h"

#include "platform/core/scene_object.h"

namespace hh {

void TrafficLightUI::ToggleLights(bool on, TrafficLightSystem* trafficLight) {
    trafficLightSystem = Ref<TrafficLightSystem>(trafficLight);
    showThis = on;
    if (trafficLightUIPanel) trafficLightUIPanel->setActive(on);
}

void TrafficLightUI::update() {
    const TrafficLightSystem* l = trafficLightSystem.get();
    if (!showThis || !l) return;
    auto show = [this](bool r, bool y, bool g) {
        if (redLight) redLight->setActive(r);
        if (yellowLight) yellowLight->setActive(y);
        if (greenLight) greenLight->setActive(g);
    };
    // Red wins over yellow and yellow over green; with no flag set, the colour shown last stays
    // up.
    if (l->redLightBool) show(true, false, false);
    else if (l->yellowLightBool) show(false, true, false);
    else if (l->greenLightBool) show(false, false, true);
}

} // namespace hh
