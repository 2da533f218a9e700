// Hands the player's controls to a machine standing ready in the level (the forklift) and back to the
// vehicle the player came in. The machine stands inert until it is handed over, and is parked and held
// again when it is handed back.
#pragma once

#include "platform/core/component.h"

namespace hh {

class VehicleController;

class MachineHandover : public Component {
public:
    /// The machine's drivable component.
    Ref<VehicleController> machine;

    /// The machine drives now; the vehicle the player was driving waits with its brakes on.
    void handOver();
    /// The player's own vehicle drives again; the machine is parked where it stands.
    void handBack();

    bool machineDriving() const { return m_handedOver; }
    /// The vehicle the controls came from (and go back to).
    VehicleController* playerVehicle() const { return m_previous.get(); }

    void start() override;

private:
    void park(VehicleController& v);

    Ref<VehicleController> m_previous;
    bool m_handedOver = false;
    bool m_handedBack = false;
};

} // namespace hh
