/*
 * Follows a path that may change between forwards and backwards, matching the gearbox to the
 * direction the pilot asks for. Each step gets the pilot's command, shifts if the vehicle stands
 * in the wrong direction, and then sets the pedals. Until the direction matches, the pilot's own
 * throttle and brake are not used.
 */
#include "autoplay/mission_pilot.h"

#include "platform/core/transform.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"

#include <algorithm>
#include <cmath>

namespace hh {

void MissionPilot::setPath(std::vector<PathPoint> points, float speed) {
    points = densify(points, 1.0f);
    // Keeps any slower limit a point already carries.
    for (PathPoint& p : points) p.speedLimit = std::min(p.speedLimit, speed);
    DrivingPath path(std::move(points));
    path.planSpeeds(1.2f);
    // A fresh pilot, so no setting or progress from the previous path remains.
    m_pilot = PurePursuit();
    m_pilot.maxSpeed = speed;
    m_pilot.minLookahead = 3.0f;
    m_pilot.setPath(std::move(path));
}

bool MissionPilot::drive(VehicleController& vehicle, VehicleInputPanel& panel, float dt) {
    if (!m_pilot.hasPath()) return false;
    const PilotState state = pilotStateOf(vehicle);
    const PilotCommand cmd = m_pilot.update(state, dt);
    const bool stopped = std::abs(state.speed) < 0.3f;
    // Read before any shift, so this step's pedals still follow the old direction.
    const bool inReverse = vehicle.direction() < 0;
    const GearboxMode mode = vehicle.gearboxMode();
    m_sinceShift += dt;
    if (mode == GearboxMode::Manual) {
        // One press at a time, into reverse or first through neutral.
        if (m_sinceShift > 0.6f && !vehicle.engineAndGearbox().shifting()) {
            // Reverse is -1, neutral 0 and first 1. Going from first to reverse takes two presses,
            // more than 0.6 s apart.
            const int gear = vehicle.currentGear();
            if (cmd.reverse && gear > -1 && stopped) {
                panel.shiftDown();
                m_sinceShift = 0.0f;
            } else if (!cmd.reverse && gear < 1 && stopped) {
                panel.shiftUp();
                m_sinceShift = 0.0f;
            }
        }
    } else if (mode != GearboxMode::Automatic && cmd.reverse != inReverse && stopped) {
        vehicle.setDirectionGear(cmd.reverse ? 2 : 0);
    }
    VehicleInputs in;
    in.steer = cmd.steer;
    if (cmd.reverse == inReverse) {
        const bool swap = inReverse && mode == GearboxMode::Automatic;
        in.throttle = swap ? cmd.brake : cmd.throttle;
        in.brake = swap ? cmd.throttle : cmd.brake;
    } else if (cmd.reverse || mode == GearboxMode::Manual) {
        in.brake = 1.0f; // stop, then (automatic) hold to select reverse
    } else {
        in.throttle = stopped ? 0.6f : 1.0f;
    }
    if (cmd.arrived) {
        in.throttle = 0.0f;
        // The automatic's brake would drive backwards in reverse, so only the handbrake holds
        // there.
        in.brake = inReverse && mode == GearboxMode::Automatic ? 0.0f : 1.0f;
        in.handbrake = true;
    }
    panel.setExternalInput(in);
    return cmd.arrived;
}

} // namespace hh
