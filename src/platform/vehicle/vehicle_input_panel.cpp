/*
 * Each update merges the control sources into one VehicleInputs value and overwrites the served
 * vehicle's inputs with it, so nothing carries over from the frame before. The served vehicle
 * follows the registry: when it changes, release() zeroes the old one's inputs before the new one
 * is taken. An external input replaces the merge entirely; otherwise the strongest pedal wins, and
 * steering goes to the first source that is not zero: keyboard, then gamepad, then screen.
 */
#include "platform/vehicle/vehicle_input_panel.h"

#include "platform/core/engine.h"
#include "platform/input/action_map.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_settings.h"

#include <algorithm>

namespace hh {

// Clamped here, so gather() can merge the pedals without checking their range again.
void VehicleInputPanel::setPortraitPedals(float gas, float brake) {
    m_portraitGas = clamp01(gas);
    m_portraitBrake = clamp01(brake);
}

// Stays in force until cleared: the same values go out on each update, so a driver calls this
// again to change them.
void VehicleInputPanel::setExternalInput(const VehicleInputs& inputs) { m_external = inputs; }

void VehicleInputPanel::clearExternalInput() { m_external.reset(); }

bool VehicleInputPanel::shifterVisible() const {
    const VehicleSettings& s = VehicleSettings::of(engine());
    return s.automaticGear && !s.autoReverse;
}

bool VehicleInputPanel::manualPanelVisible() const { return !VehicleSettings::of(engine()).automaticGear; }

void VehicleInputPanel::shiftUp() {
    if (VehicleController* v = m_served.get()) v->shiftUp();
}

void VehicleInputPanel::shiftDown() {
    if (VehicleController* v = m_served.get()) v->shiftDown();
}

// Neutral and the forward gears alike go to position 2, reverse; only from reverse does it pick
// position 0, first gear.
void VehicleInputPanel::toggleReverse() {
    VehicleController* v = m_served.get();
    if (!v) return;
    // Also under the automatic gearbox: the driver may back up without holding the brake first.
    v->setDirectionGear(v->currentGear() == Drivetrain::kReverse ? 0 : 2);
}

VehicleInputs VehicleInputPanel::gather() const {
    if (m_external) return *m_external;
    const VehicleSettings& s = VehicleSettings::of(engine());
    VehicleInputs out;
    // Custom takes nothing from the devices, yet update() still writes these zeros to the vehicle;
    // an external input, tested above, gets through.
    if (s.controllerType == ControllerType::Custom) return out;
    const Input& in = engine().input();
    const ActionMap& actions = ActionMap::of(engine());

    // The keyboard works in every scheme, so the desktop build drives like the phone.
    float keySteer = 0.0f;
    if (actions.held(in, "steer_left")) keySteer -= 1.0f;
    if (actions.held(in, "steer_right")) keySteer += 1.0f;
    out.throttle = actions.held(in, "gas") ? 1.0f : 0.0f;
    out.brake = actions.held(in, "brake") ? 1.0f : 0.0f;
    out.handbrake = actions.held(in, "handbrake");
    // Left and right held together cancel to 0, which leaves steering open to the sources below.
    float steer = keySteer;

    if (s.controllerType != ControllerType::Keyboard && in.padConnected) {
        // Taking the larger value instead of a sum keeps the pedal within 0..1: no key and a
        // trigger at 0.6 give 0.6, with the key held 1.
        out.throttle = std::max(out.throttle, clamp01(in.padThrottle));
        out.brake = std::max(out.brake, clamp01(in.padBrake));
        if (steer == 0.0f) steer = std::clamp(in.padSteer, -1.0f, 1.0f);
    }
    if (portraitMode) {
        // Portrait play has one control layout whatever the landscape scheme: the pedal area, and
        // steering by the on-screen buttons or a steering slider (a finger's or a bot's).
        out.throttle = std::max(out.throttle, m_portraitGas);
        out.brake = std::max(out.brake, m_portraitBrake);
        // A slider at exactly 0 hands over to the buttons; at 0.4 it overrides them.
        const float screenSteer =
            steeringWheel != 0.0f ? steeringWheel : (steerRightHeld ? 1.0f : 0.0f) - (steerLeftHeld ? 1.0f : 0.0f);
        if (steer == 0.0f) steer = std::clamp(screenSteer, -1.0f, 1.0f);
    } else if (s.controllerType == ControllerType::Mobile) {
        const float gas = portraitMode ? m_portraitGas : (gasHeld ? 1.0f : 0.0f);
        const float brake = portraitMode ? m_portraitBrake : (brakeHeld ? 1.0f : 0.0f);
        out.throttle = std::max(out.throttle, gas);
        out.brake = std::max(out.brake, brake);
        out.handbrake = out.handbrake || handbrakeHeld;
        float screenSteer = 0.0f;
        switch (s.mobileController) {
        case MobileController::TouchScreen:
            screenSteer = (steerRightHeld ? 1.0f : 0.0f) - (steerLeftHeld ? 1.0f : 0.0f);
            break;
        case MobileController::Gyro: screenSteer = in.tiltAvailable ? in.tilt : tilt; break;
        case MobileController::SteeringWheel:
        case MobileController::Joystick: screenSteer = steeringWheel; break;
        }
        if (steer == 0.0f) steer = std::clamp(screenSteer, -1.0f, 1.0f);
    }
    out.steer = steer;
    return out;
}

void VehicleInputPanel::update() {
    VehicleController* vehicle = VehicleRegistry::of(engine()).playerVehicle();
    if (vehicle != m_served.get()) {
        // Must run before m_served is replaced, since release() zeroes the vehicle m_served still
        // points at.
        release();
        m_served = vehicle;
    }
    if (!vehicle) return;
    vehicle->inputs() = gather();
    const VehicleSettings& s = VehicleSettings::of(engine());
    // The shift actions apply only here; the shiftUp() and shiftDown() methods skip this test and
    // reach the vehicle directly.
    if (!m_external && s.controllerType != ControllerType::Custom && vehicle->gearboxMode() == GearboxMode::Manual) {
        const Input& in = engine().input();
        const ActionMap& actions = ActionMap::of(engine());
        if (actions.pressed(in, "shift_up")) vehicle->shiftUp();
        if (actions.pressed(in, "shift_down")) vehicle->shiftDown();
    }
}

void VehicleInputPanel::onDisable() { release(); }

void VehicleInputPanel::release() {
    // A vehicle the panel lets go of must not keep the last pedal it was given.
    if (VehicleController* v = m_served.get()) v->inputs() = {};
    m_served.reset();
}

} // namespace hh
