/*
 * Plays the level with two controls, a steering value and one pedal that is either held or lifted.
 * The path is planned on the first step on which vehicle, pedal and panel are all present, and the
 * pilot's command is then reduced to those controls on each step.
 */
#include "autoplay/portrait_bot.h"

#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"
#include "vehicle/steering_controller.h"

namespace hh {

void PortraitBot::fixedUpdate() {
    VehicleController* v = VehicleRegistry::of(engine()).playerVehicle();
    if (!m_pedal) m_pedal = engine().findObjectOfType<SteeringController>();
    if (!m_panel) m_panel = engine().findObjectOfType<VehicleInputPanel>();
    SteeringController* pedal = m_pedal.get();
    VehicleInputPanel* panel = m_panel.get();
    if (!v || !pedal || !panel || !v->isActiveAndEnabled()) return;
    const Vec3 p = v->transform().position();
    if (!m_planned) {
        // The path begins where the vehicle stands now. It is built once, so later changes to
        // `guide` have no effect.
        std::vector<PathPoint> points{{p, false, cruiseSpeed}};
        for (const Vec3& g : guide) points.push_back({g, false, cruiseSpeed});
        points.back().speedLimit = 1.5f; // roll onto the pad
        m_pilot.maxSpeed = cruiseSpeed;
        m_pilot.minLookahead = 6.0f;
        m_pilot.setPath(DrivingPath(std::move(points)));
        m_planned = true;
    }
    PilotState state;
    state.position = p;
    state.forward = v->transform().rotation() * kForward;
    state.speed = v->signedForwardSpeed();
    state.wheelbase = v->wheelbase() > 0.0f ? v->wheelbase() : 6.0f;
    state.maxSteerDeg = v->maxSteerAngle;
    // A negative result makes the pilot assume half the wheelbase instead.
    state.rearAxleBehind = -v->fixedAxleZ();
    const PilotCommand cmd = m_pilot.update(state, engine().time().deltaTime());
    panel->steeringWheel = cmd.steer;
    // One pedal: hold it while more speed is wanted, lift it (full brake) when too fast.
    const bool hold = cmd.throttle > 0.05f && !cmd.arrived;
    // Pressed and released only when the state changes, as a thumb would; the pilot's brake value
    // isn't used.
    if (hold && !pedal->isPressed()) pedal->press();
    if (!hold && pedal->isPressed()) pedal->release();
}

} // namespace hh
