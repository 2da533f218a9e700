/*
 * Turns the throttle and the speed of the driven wheels into engine revs and signed wheel torque,
 * one update() per time step. A step ages the shift timers, ties the revs to the wheels or lets
 * them run free, may start an automatic shift, and returns the torque. Gear changes by the driver
 * and by the automatic both pass through beginShift(), which resets the two timers update() reads.
 * While the engine is stopped, update() returns no torque and leaves the gear as it is.
 */
#include "platform/vehicle/drivetrain.h"

#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {
constexpr float kRadPerSecToRpm = 60.0f / (2.0f * 3.14159265f);
constexpr float kFreeRevRate = 3000.0f;   // rpm per second the unloaded engine revs up or down
constexpr float kCrankingRpm = 200.0f;
constexpr float kMinSecondsBetweenShifts = 1.0f; // so the automatic does not hunt between two gears
} // namespace

Drivetrain::Drivetrain(DrivetrainSpec spec) : m_spec(std::move(spec)) {
    // The gear starts at 1, so overallRatio() needs at least one entry to index.
    if (m_spec.gearRatios.empty()) m_spec.gearRatios.push_back(1.0f);
}

std::string Drivetrain::gearLabel() const {
    if (m_gear == kReverse) return "R";
    if (m_gear == kNeutral) return "N";
    return std::to_string(m_gear);
}

float Drivetrain::overallRatio() const {
    if (m_gear == kReverse) return -m_spec.reverseRatio * m_spec.finalDrive;
    if (m_gear == kNeutral) return 0.0f;
    // Forward gears count from 1 and the list from 0. First gear of the default spec gives 3.4 *
    // 4.9 = 16.66.
    return m_spec.gearRatios[static_cast<size_t>(m_gear - 1)] * m_spec.finalDrive;
}

float Drivetrain::torqueCurve(float rpm) const {
    const float idle = m_spec.idleRpm, peak = m_spec.peakTorqueRpm, max = m_spec.maxRpm;
    if (rpm <= idle) return 0.6f;
    // Halfway up the default slope, at 950 rpm, this gives 0.8. The divisor is kept at 1 or more
    // in case idle and peak coincide.
    if (rpm < peak) return lerp(0.6f, 1.0f, (rpm - idle) / std::max(peak - idle, 1.0f));
    const float plateauEnd = 0.8f * max;
    if (rpm < plateauEnd) return 1.0f;
    return lerp(1.0f, 0.7f, std::min((rpm - plateauEnd) / std::max(max - plateauEnd, 1.0f), 1.0f));
}

void Drivetrain::beginShift(int to) {
    to = std::clamp(to, kReverse, gearCount());
    // Asking for the current gear, or for one past either end, leaves the timers alone, so it
    // cannot prolong a shift.
    if (to == m_gear) return;
    m_gear = to;
    // Into neutral the drive is simply cut; into a gear the clutch is out for a moment.
    m_shiftTimer = to == kNeutral ? 0.0f : m_spec.shiftTime;
    m_sinceShift = 0.0f;
}

void Drivetrain::shiftUp() { beginShift(m_gear + 1); }
void Drivetrain::shiftDown() { beginShift(m_gear - 1); }
void Drivetrain::selectGear(int gear) { beginShift(gear); }

void Drivetrain::start() {
    m_running = true;
    m_cranking = false;
    m_rpm = std::max(m_rpm, m_spec.idleRpm);
}

void Drivetrain::stop() {
    m_running = false;
    m_cranking = false;
}

void Drivetrain::crank() {
    if (!m_running) m_cranking = true;
}

float Drivetrain::update(float dt, float wheelSpin, float throttle, GearboxMode mode) {
    throttle = clamp01(throttle);
    m_sinceShift += dt;
    m_shiftTimer = std::max(0.0f, m_shiftTimer - dt);
    if (!m_running) {
        m_rpm = moveTowards(m_rpm, m_cranking ? kCrankingRpm : 0.0f, kFreeRevRate * dt);
        return 0.0f;
    }
    // Read before the automatic may shift below, so the step that begins a shift still returns
    // torque through the old gear.
    const float ratio = overallRatio();
    const float coupledRpm = std::abs(wheelSpin * ratio) * kRadPerSecToRpm;
    const bool engaged = ratio != 0.0f && !shifting();
    if (engaged) {
        // Below idle the clutch slips and the engine holds its idle.
        m_rpm = std::max(m_spec.idleRpm, coupledRpm);
    } else {
        m_rpm = moveTowards(m_rpm, m_spec.idleRpm + throttle * (m_spec.maxRpm - m_spec.idleRpm), kFreeRevRate * dt);
    }

    if (mode != GearboxMode::Manual && m_gear >= 1 && !shifting() && m_sinceShift > kMinSecondsBetweenShifts) {
        if (coupledRpm > m_spec.shiftUpRpm && m_gear < gearCount()) beginShift(m_gear + 1);
        else if (coupledRpm < m_spec.shiftDownRpm && m_gear > 1) beginShift(m_gear - 1);
    }
    if (!engaged) return 0.0f;

    // The wheels can drag the revs past maxRpm, and there the engine stops pulling.
    const float engineTorque = m_rpm >= m_spec.maxRpm ? 0.0f : m_spec.maxTorque * torqueCurve(m_rpm) * throttle;
    float wheelTorque = engineTorque * ratio * m_spec.efficiency;
    if (throttle < 0.05f && coupledRpm > m_spec.idleRpm) {
        // The sign comes from the wheels' spin and not from the gear, so the drag opposes the
        // motion in reverse too.
        const float drag = m_spec.engineBrakeTorque * std::min(coupledRpm / m_spec.maxRpm, 1.0f) * std::abs(ratio);
        wheelTorque -= wheelSpin > 0.0f ? drag : -drag;
    }
    return wheelTorque;
}

} // namespace hh
