#include "autoplay/pure_pursuit.h"

#include "platform/core/transform.h"
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

namespace hh {

PilotState pilotStateOf(const VehicleController& vehicle) {
    PilotState state;
    state.position = vehicle.transform().position();
    state.forward = vehicle.transform().flatForward();
    state.speed = vehicle.signedForwardSpeed();
    if (vehicle.wheelbase() > 0.5f) {
        state.wheelbase = vehicle.wheelbase();
        state.rearAxleBehind = std::max(0.0f, -vehicle.fixedAxleZ());
    }
    state.maxSteerDeg = vehicle.maxSteerAngle;
    return state;
}

void PurePursuit::setPath(DrivingPath path) {
    m_path = std::move(path);
    m_segment = 0;
    m_along = 0.0f;
    m_integral = 0.0f;
}

PilotCommand PurePursuit::update(const PilotState& st, float dt) {
    PilotCommand cmd;
    if (m_path.points().size() < 2) {
        cmd.brake = 1.0f;
        cmd.arrived = true;
        return cmd;
    }
    const Vec3 fwd = glm::normalize(Vec3(st.forward.x, 0.0f, st.forward.z));
    const Vec3 rearAxle = st.position - fwd * (st.rearAxleBehind >= 0.0f ? st.rearAxleBehind : st.wheelbase * 0.5f);

    // Progress along the path, never backwards, looking only a little ahead of where we were.
    size_t seg = m_segment;
    const float along = m_path.project(st.position, m_segment, 30.0f, &seg);
    if (along >= m_along) {
        m_along = along;
        m_segment = seg;
    }
    m_crossTrack = glm::length(Vec2(m_path.pointAt(m_along).x - st.position.x, m_path.pointAt(m_along).z - st.position.z));

    const auto& pts = m_path.points();
    const bool reverse = pts[std::min(m_segment + 1, pts.size() - 1)].reverse;
    cmd.reverse = reverse;

    // The end of the current stretch (where the direction changes, or the path ends).
    float stretchEnd = m_path.length();
    for (size_t i = m_segment + 1; i < pts.size(); ++i) {
        if (pts[i].reverse != reverse) {
            stretchEnd = m_path.distanceAt(i - 1);
            break;
        }
    }

    const float speedAbs = std::abs(st.speed);
    const bool movingWrongWay = reverse ? st.speed > 0.3f : st.speed < -0.3f;
    const float toStretchEnd = stretchEnd - m_along;

    // Steering: pure pursuit of a point ahead along the path, seen from the rear axle.
    const float lookahead = std::max(minLookahead, lookaheadPerSpeed * speedAbs + minLookahead * 0.5f);
    // Near the stretch's end the aim runs on past it along its last segment, so the vehicle lines up
    // with that segment instead of turning onto the end point.
    Vec3 target;
    if (m_along + lookahead <= stretchEnd) {
        target = m_path.pointAt(m_along + lookahead);
    } else {
        const Vec3 end = m_path.pointAt(stretchEnd);
        const Vec3 before = m_path.pointAt(std::max(stretchEnd - 2.0f, 0.0f));
        Vec3 dir = end - before;
        dir.y = 0.0f;
        dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : (reverse ? -fwd : fwd);
        target = end + dir * (m_along + lookahead - stretchEnd);
    }
    Vec3 toTarget = target - rearAxle;
    toTarget.y = 0.0f;
    const Vec3 heading = reverse ? -fwd : fwd;
    const Vec3 right(heading.z, 0.0f, -heading.x);
    const float dist = std::max(glm::length(toTarget), 1.0f);
    const float sinAlpha = glm::dot(toTarget, right) / dist;
    const float curvature = 2.0f * sinAlpha / dist;
    float steerAngle = std::atan(curvature * st.wheelbase);
    if (reverse) steerAngle = -steerAngle;
    const float cosAlpha = glm::dot(toTarget, heading) / dist;
    // A target behind the steering point (far off the line) needs full lock toward it.
    if (cosAlpha < 0.0f) steerAngle = (sinAlpha >= 0.0f ? 1.0f : -1.0f) * radians(st.maxSteerDeg) * (reverse ? -1.0f : 1.0f);
    cmd.steer = std::clamp(steerAngle / radians(st.maxSteerDeg), -1.0f, 1.0f);

    // Speed: the path's limit, slower when steering hard, stopping at the stretch's end.
    float wanted = std::min(maxSpeed, m_path.speedLimitAt(m_along + std::min(speedAbs * 0.5f, 3.0f)));
    wanted = std::min(wanted, maxSpeed * (1.0f - 0.55f * std::abs(cmd.steer)));
    wanted = std::min(wanted, std::sqrt(2.0f * 1.2f * std::max(toStretchEnd - 0.3f, 0.0f)));
    if (reverse) wanted = std::min(wanted, 2.5f);
    wanted = std::max(wanted, toStretchEnd > 0.6f ? 0.8f : 0.0f);

    if (movingWrongWay) {
        cmd.brake = 1.0f;
        cmd.throttle = 0.0f;
        m_integral = 0.0f;
        return cmd;
    }
    const float err = wanted - speedAbs;
    m_integral = std::clamp(m_integral + err * dt, -2.0f, 4.0f);
    if (err >= -0.3f && wanted > 0.0f) {
        cmd.throttle = std::clamp(0.35f * err + 0.12f * m_integral + 0.15f, 0.0f, 1.0f);
    } else {
        cmd.brake = std::clamp(-0.35f * err, 0.15f, 1.0f);
        m_integral = std::min(m_integral, 0.0f);
    }
    if (toStretchEnd <= 0.6f) {
        cmd.throttle = 0.0f;
        cmd.brake = 1.0f;
        if (speedAbs < 0.2f && stretchEnd >= m_path.length() - 1e-3f) cmd.arrived = true;
        // At a change of direction, move on once stopped.
        if (speedAbs < 0.2f && stretchEnd < m_path.length() - 1e-3f) {
            for (size_t i = m_segment + 1; i < pts.size(); ++i) {
                if (pts[i].reverse != reverse) {
                    m_segment = i - 1;
                    m_along = std::max(m_along, m_path.distanceAt(i - 1) + 0.01f);
                    break;
                }
            }
        }
    }
    return cmd;
}

} // namespace hh
