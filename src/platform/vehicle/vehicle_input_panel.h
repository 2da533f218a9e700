// VehicleInputPanel: turns the player's controls into the registered vehicle's inputs every frame:
// the keyboard and a gamepad through the player's action bindings, the on-screen controls as plain state that the
// game's buttons set, the portrait pedals, and an external driver (a bot) that drives exactly like the
// player. Also says which gear controls the heads-up display should show.
#pragma once

#include "platform/core/component.h"
#include "platform/vehicle/vehicle_controller.h"

#include <optional>

namespace hh {

class VehicleInputPanel : public Component {
public:
    // On-screen controls, held while the player's finger is on them.
    bool gasHeld = false;
    bool brakeHeld = false;
    bool steerLeftHeld = false;
    bool steerRightHeld = false;
    bool handbrakeHeld = false;
    /// The on-screen steering wheel or joystick, -1 (left) to 1 (right).
    float steeringWheel = 0.0f;
    /// The tilt, -1 to 1, for the gyro scheme where no sensor reports one (a sensor's own tilt, from
    /// the engine's Input, wins).
    float tilt = 0.0f;
    /// Portrait play: gas and brake come from setPortraitPedals instead of the pedal buttons.
    bool portraitMode = false;

    void setPortraitPedals(float gas, float brake);
    /// A driver bot takes over: its inputs go to the vehicle as the player's would, whatever the
    /// controller type, until cleared.
    void setExternalInput(const VehicleInputs& inputs);
    void clearExternalInput();
    bool hasExternalInput() const { return m_external.has_value(); }

    /// The forward/reverse shifter: automatic gear on and auto reverse off.
    bool shifterVisible() const;
    /// The manual gear panel: automatic gear off.
    bool manualPanelVisible() const;
    /// The manual gear panel's buttons (and the shift actions).
    void shiftUp();
    void shiftDown();
    /// The "R" button: reverse gear, or back to first gear when already in reverse.
    void toggleReverse();

    /// The vehicle the panel drives now (the registered player vehicle).
    VehicleController* servedVehicle() const { return m_served.get(); }

    void update() override;
    void onDisable() override;

private:
    VehicleInputs gather() const;
    void release();

    std::optional<VehicleInputs> m_external;
    float m_portraitGas = 0.0f;
    float m_portraitBrake = 0.0f;
    Ref<VehicleController> m_served;
};

} // namespace hh
