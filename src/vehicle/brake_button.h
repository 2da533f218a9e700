// BrakeButton: brake assist. While the brake button is held, a vehicle that was moving faster than
// 2 km/h when it was pressed is pulled to a stop (unless the automatic gearbox reverses by itself,
// where holding the brake means backing up).
#pragma once

#include "platform/core/component.h"

namespace hh {

class RigidBody;
class VehicleController;

class BrakeButton : public Component {
public:
    /// Deceleration in metres per second per second.
    float multiplier = 3.0f;

    bool active() const { return m_hasBeenPressed; }

    void StartBrake();
    void EndBrake();
    void fixedUpdate() override;

private:
    Ref<RigidBody> m_carBody;
    Ref<VehicleController> m_carCont;
    bool m_hasBeenPressed = false;
};

} // namespace hh
