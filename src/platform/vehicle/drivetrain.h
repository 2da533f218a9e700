// Drivetrain: a diesel engine with a torque curve and a gearbox with a final drive. It turns the
// throttle and the speed of the driven wheels into engine revs and wheel torque, and shifts by itself
// in the automatic modes. Knows nothing of bodies or wheels.
#pragma once

#include <string>
#include <vector>

namespace hh {

enum class GearboxMode {
    Manual,        // the driver shifts every gear
    SemiAutomatic, // shifts forward gears by itself; the driver picks forward, neutral or reverse
    Automatic,     // as semi-automatic, and holding the brake at a standstill selects reverse
};

struct DrivetrainSpec {
    /// Newton metres at the top of the curve.
    float maxTorque = 800.0f;
    float idleRpm = 600.0f;
    /// The curve rises from idle to its top here and stays there to 80 % of maxRpm.
    float peakTorqueRpm = 1300.0f;
    float maxRpm = 2300.0f;
    /// Forward gears, first to top.
    std::vector<float> gearRatios{3.4f, 2.0f, 1.4f, 1.0f, 0.8f, 0.65f};
    float reverseRatio = 3.6f;
    float finalDrive = 4.9f;
    float efficiency = 0.9f;
    /// Automatic shifting points and how long a shift interrupts the drive.
    float shiftUpRpm = 1900.0f;
    float shiftDownRpm = 1000.0f;
    float shiftTime = 0.35f;
    /// Engine braking at maxRpm with the throttle closed, newton metres.
    float engineBrakeTorque = 200.0f;
};

class Drivetrain {
public:
    static constexpr int kReverse = -1;
    static constexpr int kNeutral = 0;

    explicit Drivetrain(DrivetrainSpec spec = {});

    const DrivetrainSpec& spec() const { return m_spec; }
    int gearCount() const { return static_cast<int>(m_spec.gearRatios.size()); }
    /// -1 reverse, 0 neutral, 1.. forward.
    int gear() const { return m_gear; }
    /// "1".."n", "N" or "R".
    std::string gearLabel() const;
    float rpm() const { return m_rpm; }
    bool shifting() const { return m_shiftTimer > 0.0f; }
    bool running() const { return m_running; }
    bool cranking() const { return m_cranking; }

    void shiftUp();
    void shiftDown();
    /// Straight to a gear (clamped to what exists).
    void selectGear(int gear);

    void start();
    void stop();
    /// The starter turns the engine over until start() or stop().
    void crank();

    /// Advances by dt seconds with the driven wheels spinning at `wheelSpin` radians per second
    /// (positive forward) and returns the torque on the driven wheels together, positive forward.
    float update(float dt, float wheelSpin, float throttle, GearboxMode mode);

    /// Share of maxTorque the engine gives at `rpm` with the throttle wide open.
    float torqueCurve(float rpm) const;
    /// Overall ratio between engine and wheels in the current gear (signed; 0 in neutral).
    float overallRatio() const;

private:
    void beginShift(int to);

    DrivetrainSpec m_spec;
    int m_gear = 1;
    float m_rpm = 0.0f;
    float m_shiftTimer = 0.0f;
    float m_sinceShift = 10.0f;
    bool m_running = false;
    bool m_cranking = false;
};

} // namespace hh
