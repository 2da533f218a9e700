// Steering and speed for following a DrivingPath: pure pursuit on the rear axle (forward and in
// reverse), and a speed controller that meets the path's speed limits.
#pragma once

#include "autoplay/driving_path.h"

namespace hh {

struct PilotState {
    Vec3 position{0.0f};   // the vehicle's centre on the ground
    Vec3 forward{0, 0, 1};
    float speed = 0.0f;    // signed along forward, m/s
    float wheelbase = 6.0f;
    float maxSteerDeg = 32.0f;
    /// How far behind `position` the fixed (rear) axle is; below 0, half the wheelbase.
    float rearAxleBehind = -1.0f;
};

class VehicleController;
/// Where a vehicle is and how it steers, as the pilot needs it: steered by the vehicle's own geometry
/// (a long coach steered as a short truck runs wide).
PilotState pilotStateOf(const VehicleController& vehicle);

struct PilotCommand {
    float steer = 0.0f;    // -1 full left .. 1 full right
    float throttle = 0.0f; // 0..1, in the direction the command asks for
    float brake = 0.0f;    // 0..1
    bool reverse = false;  // the stretch ahead is driven backwards
    bool arrived = false;  // at the end of the path and stopped
};

class PurePursuit {
public:
    float maxSpeed = 12.5f;   // m/s
    float minLookahead = 5.0f;
    float lookaheadPerSpeed = 0.9f; // seconds of travel ahead

    void setPath(DrivingPath path);
    const DrivingPath& path() const { return m_path; }
    bool hasPath() const { return !m_path.empty(); }
    /// Distance along the path the vehicle has reached.
    float progress() const { return m_along; }
    float remaining() const { return m_path.length() - m_along; }
    /// Distance from the vehicle to the path at the last update.
    float crossTrackError() const { return m_crossTrack; }

    PilotCommand update(const PilotState& state, float dt);

private:
    DrivingPath m_path;
    size_t m_segment = 0;
    float m_along = 0.0f;
    float m_crossTrack = 0.0f;
    float m_integral = 0.0f;
};

} // namespace hh
