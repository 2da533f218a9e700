// Where the player stops at a fuel tank: once the player's vehicle stands inside the stop (slower
// than `maxSpeedKmh`), refuelling at the tank begins; driving off before the tank is full ends it.
#pragma once

#include "platform/core/component.h"

namespace hh {

class FillTankController;
class VehicleController;

class RefuelStop : public Component {
public:
    Ref<FillTankController> tank;
    float maxSpeedKmh = 4.0f;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void update() override;

    bool playerInside() const { return static_cast<bool>(m_vehicle); }

private:
    Ref<VehicleController> m_vehicle;
};

} // namespace hh
