// VehicleSettings: how the player drives, for the whole run: which controls feed the player vehicle and
// how its gearbox shifts. One per engine run.
#pragma once

#include "platform/core/engine.h"

namespace hh {

enum class ControllerType { Keyboard, Mobile, Gamepad, Custom };

/// The on-screen control scheme used while the controller type is Mobile.
enum class MobileController { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };

struct VehicleSettings {
    ControllerType controllerType = ControllerType::Keyboard;
    MobileController mobileController = MobileController::TouchScreen;
    /// The gearbox shifts forward gears by itself.
    bool automaticGear = true;
    /// With automaticGear: holding the brake at a standstill selects reverse, the throttle forward.
    bool autoReverse = true;

    void setMobileController(MobileController kind) { mobileController = kind; }

    static VehicleSettings& of(Engine& engine) { return engine.runState<VehicleSettings>(); }
};

} // namespace hh
