/*
 * Translates what a bot wants into a player's actions on a machine. Panel buttons go through a
 * finger that holds at most one at a time, and path commands become pedal inputs that depend on
 * gearbox mode and current direction. The pedal inputs are returned for the caller to apply, but
 * gear changes act at once.
 */
#include "autoplay/machine_bot_kit.h"

#include "events/event_trigg_button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"

#include <cmath>

namespace hh {

void PanelFinger::hold(SceneObject* panel, const std::string& button) {
    if (button == m_name && m_button && m_button->isPressed()) return;
    // Let go before the lookup, so an unknown name leaves nothing held. A button that is no longer
    // pressed is also pressed afresh.
    release();
    if (!panel || button.empty()) return;
    SceneObject* o = panel->findChild(button);
    EventTriggButton* b = o ? o->getComponent<EventTriggButton>() : nullptr;
    if (!b) return;
    b->press();
    m_button = b;
    m_name = button;
}

void PanelFinger::release() {
    if (EventTriggButton* b = m_button.get()) b->release();
    m_button.reset();
    m_name.clear();
}

VehicleInputs pedalsFor(VehicleController& vehicle, VehicleInputPanel& panel, const PilotCommand& cmd) {
    VehicleInputs in;
    in.steer = cmd.steer;
    const float speed = vehicle.signedForwardSpeed();
    const bool inReverse = vehicle.direction() < 0;
    const GearboxMode mode = vehicle.gearboxMode();
    const bool stopped = std::abs(speed) < 0.3f;
    // Direction changes wait for a standstill; until then the branches below brake.
    if (cmd.reverse != inReverse && stopped && mode == GearboxMode::Manual) panel.toggleReverse();
    else if (cmd.reverse != inReverse && stopped && mode == GearboxMode::SemiAutomatic) vehicle.setDirectionGear(cmd.reverse ? 2 : 0);
    if (cmd.reverse == inReverse) {
        // With the automatic gearbox in reverse the brake drives backwards and the throttle brakes.
        const bool swap = inReverse && mode == GearboxMode::Automatic;
        in.throttle = swap ? cmd.brake : cmd.throttle;
        in.brake = swap ? cmd.throttle : cmd.brake;
    } else if (cmd.reverse) {
        in.brake = 1.0f; // stop, then hold to select reverse
    } else {
        in.throttle = mode == GearboxMode::Automatic ? (stopped ? 0.6f : 1.0f) : 0.0f;
        if (mode != GearboxMode::Automatic) in.brake = 1.0f;
    }
    if (cmd.arrived) {
        in.throttle = 0.0f;
        // In automatic reverse the brake pedal would drive backwards, so the handbrake alone holds
        // the vehicle.
        in.brake = inReverse && mode == GearboxMode::Automatic ? 0.0f : 1.0f;
        in.handbrake = true;
    }
    return in;
}

} // namespace hh
