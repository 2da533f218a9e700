// TrafficLightJunction: the scene's signalled junction. It alternates green between two routes over
// four signal heads (two per route): yellow 1.5 s, green, yellow 1.5 s, red, then the other route.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace hh {

class SceneObject;

class TrafficLightJunction : public Component {
public:
    /// The junction of the scene (the newest one created).
    static TrafficLightJunction* instance;

    Ref<SceneObject> TrafficLight1, TrafficLight2, TrafficLight3, TrafficLight4;
    float TimeForSignalToRemainGreenInSeconds = 15.0f;
    bool route1Enabled = false;

    void allowTrafficRoute1();
    void allowTrafficRoute2();

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    Routine phase(bool route1);
};

} // namespace hh
