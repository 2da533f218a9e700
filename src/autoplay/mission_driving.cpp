/*
 * Wraps the path follower for forward driving under a speed cap that may change every step. The
 * line is planned once, then each step either follows it or stands on the handbrake; a stop for a
 * low cap keeps the line, so driving resumes where it left off.
 */
#include "autoplay/mission_driving.h"

#include "platform/core/transform.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"

#include <algorithm>
#include <cmath>

namespace hh {

void MissionDriving::setPath(const std::vector<Vec3>& points, float maxSpeed) {
    std::vector<PathPoint> pts;
    // Height is dropped, and the huge limit leaves the speed to the bends and `maxSpeed`.
    for (const Vec3& p : points) pts.push_back({Vec3(p.x, 0.0f, p.z), false, 1e9f});
    // Densified first, so that bend limits and planned speeds have points to sit on.
    pts = densify(pts, 2.0f);
    limitSpeedsForBends(pts, 1.8f, maxSpeed);
    DrivingPath path(std::move(pts));
    path.planSpeeds(1.6f);
    m_pilot.maxSpeed = maxSpeed;
    m_pilot.setPath(std::move(path));
}

void MissionDriving::hold(VehicleController& vehicle, VehicleInputPanel& panel) {
    VehicleInputs in;
    if (std::abs(vehicle.signedForwardSpeed()) > 0.4f) in.brake = 1.0f;
    in.handbrake = true;
    panel.setExternalInput(in);
}

void MissionDriving::drive(VehicleController& vehicle, VehicleInputPanel& panel, float speedCap, float dt) {
    if (!m_pilot.hasPath() || speedCap < 0.3f) {
        hold(vehicle, panel);
        return;
    }
    const PilotState state = pilotStateOf(vehicle);
    m_pilot.maxSpeed = speedCap;
    const PilotCommand cmd = m_pilot.update(state, dt);
    if (cmd.arrived) {
        hold(vehicle, panel);
        return;
    }
    VehicleInputs in;
    in.steer = cmd.steer;
    in.throttle = cmd.throttle;
    in.brake = cmd.brake;
    // Over the speed wanted: ease off and brake in proportion, as the route driver does.
    if (state.speed > speedCap + 0.5f) {
        // Replaces the pilot's own pedals: at 7 m/s under a cap of 5 the brake is 2 * 0.4 = 0.8.
        in.throttle = 0.0f;
        in.brake = std::clamp((state.speed - speedCap) * 0.4f, 0.1f, 1.0f);
    }
    panel.setExternalInput(in);
}

} // namespace hh
