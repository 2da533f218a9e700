// RedLightStatus: one signal head of a signalled junction. It shows its red, yellow or green lamp;
// while red or yellow its stop volume holds every waypoint traffic car that drives in, and at green it
// releases them.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace hh {

class SceneObject;
class Collider;

class RedLightStatus : public Component {
public:
    enum class Lamp { Red, Yellow, Green };
    /// Red, yellow, green; a lamp shines while its object is active.
    std::vector<Ref<SceneObject>> Lights;
    int lightGroupId = 0;
    std::vector<Ref<SceneObject>> stopedVehivleList;
    /// A car held here moves on by itself after this long (the junction sets it).
    float holdSeconds = 30.0f;

    void enableRed();
    void enableYellow();
    void enableGreen();
    void resumeAllVehicle();
    Lamp lamp() const { return m_lamp; }

    void start() override;
    void onTriggerEnter(Collider& other) override;

private:
    void show(int index);
    Lamp m_lamp = Lamp::Red;
    bool m_shown = false;
};

} // namespace hh
