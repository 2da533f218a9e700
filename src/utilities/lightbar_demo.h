// A light bar (the police car's): while it is on, its lights show and its rotors turn in game time,
// so a paused game freezes them; off, the lights go out and the rotors stand still.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace hh {

class LightbarDemo : public Component {
public:
    std::vector<Ref<Transform>> rotor;
    std::vector<Ref<SceneObject>> lights;
    bool Lightbar = false;
    /// The rotors turn speed × 45 degrees a second.
    int speed = 2;

    void start() override;
    void update() override;

    bool lightsOn() const { return lightOn; }

private:
    void switchLights(bool on);
    bool lightOn = true;
};

} // namespace hh
