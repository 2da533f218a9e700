// TrafficLightSystem: one traffic light. On its own it cycles green, yellow, red from a random point
// of the cycle; driven by a TrafficLightNetwork it shows what the crossing's cycle gives it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace hh {

class SceneObject;

class TrafficLightSystem : public Component {
public:
    std::vector<Ref<SceneObject>> Red, Green, Yellow;
    bool redLightBool = false, yellowLightBool = false, greenLightBool = false;
    bool controlledByNetwork = false;

    void RedLight();
    void OrangeLight();
    void GreenLight();

    void onEnable() override;
    int startingPhase() const { return randNum; }

private:
    Routine cycle();
    void show(bool red, bool yellow, bool green);

    int redLightTime = 20;
    int yellowLightTime = 4;
    int greenLightTime = 20;
    int randNum = 0;
};

} // namespace hh
