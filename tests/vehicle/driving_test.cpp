// How the bus drives on flat ground: acceleration and top speed, braking distance, turning circle,
// staying upright in a tight turn, and the speed it reports.
#include "fixtures/vehicle_fixture.h"

#include <cmath>

namespace hh::test {
namespace {

class DrivingTest : public VehicleTest {};

/// Least-squares circle through points on the ground plane: returns the radius.
float fitCircleRadius(const std::vector<Vec2>& pts) {
    // Solve x^2 + y^2 + D x + E y + F = 0 by the normal equations.
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, sxz = 0, syz = 0, sz = 0;
    const double n = static_cast<double>(pts.size());
    for (const Vec2& p : pts) {
        // z is the squared distance from the origin; with it the circle equation is linear in D, E
        // and F, so plain sums over the points are enough.
        const double x = p.x, y = p.y, z = x * x + y * y;
        sxx += x * x; sxy += x * y; syy += y * y; sx += x; sy += y; sxz += x * z; syz += y * z; sz += z;
    }
    // [sxx sxy sx][D]   [-sxz]
    // [sxy syy sy][E] = [-syz]
    // [sx  sy  n ][F]   [-sz ]
    const double a[3][3] = {{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, n}};
    const double b[3] = {-sxz, -syz, -sz};
    auto det3 = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    // Cramer's rule divides by this determinant, which is zero for fewer than three distinct
    // points or for points on one line. Callers must pass a real arc.
    const double d = det3(a);
    double sol[3];
    for (int c = 0; c < 3; ++c) {
        // For each unknown, its column is replaced by the right-hand side.
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) m[r][k] = k == c ? b[r] : a[r][k];
        sol[c] = det3(m) / d;
    }
    // The centre is (-D/2, -E/2) and the squared radius is cx² + cy² - F. A circle through the
    // origin around (3, 4) has D = -6, E = -8 and F = 0, which gives a radius of 5.
    const double cx = -sol[0] / 2, cy = -sol[1] / 2;
    return static_cast<float>(std::sqrt(cx * cx + cy * cy - sol[2]));
}

TEST_F(DrivingTest, BusReachesFiftyInTenToTwentyFiveSecondsAndHoldsItsTopSpeed) {
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    settle(bus);
    VehicleInputs flatOut;
    flatOut.throttle = 1.0f;
    // Returns the seconds taken. The last argument runs throughout the wait to set the inputs
    // again.
    const double toFifty = runUntil([&] { return bus.speed() >= 50.0f; }, 60.0, [&] { bus.inputs() = flatOut; });
    EXPECT_GE(toFifty, 10.0);
    EXPECT_LE(toFifty, 25.0);
    EXPECT_GE(bus.currentGear(), 3) << "the automatic shifted up on the way";

    // Ninety seconds bring the bus to its top speed first, so that the 20 seconds measured below
    // contain no acceleration.
    hold(bus, flatOut, 90.0);
    float lowest = 1e9f, highest = 0.0f;
    for (int i = 0; i < 20 * 60; ++i) {
        bus.inputs() = flatOut;
        runFrames(1);
        lowest = std::min(lowest, bus.speed());
        highest = std::max(highest, bus.speed());
    }
    EXPECT_GT(lowest, bus.maxSpeed - 3.0f);
    EXPECT_LT(highest, bus.maxSpeed + 1.0f);
    // The bus starts at x = 0 and drives along z, so x is its sideways drift.
    EXPECT_NEAR(bus.transform().position().x, 0.0f, 1.0f) << "it ran straight";
}

TEST_F(DrivingTest, FullBrakeFromFiftyStopsWithinFortyMetresOnAllWheels) {
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    settle(bus);
    VehicleInputs flatOut;
    flatOut.throttle = 1.0f;
    ASSERT_GT(runUntil([&] { return bus.speed() >= 50.0f; }, 60.0, [&] { bus.inputs() = flatOut; }), 0.0);
    const float startZ = bus.transform().position().z;
    VehicleInputs stop;
    stop.brake = 1.0f;
    bool rearLifted = false;
    const double t = runUntil([&] { return bus.speed() < 0.5f; }, 20.0, [&] {
        bus.inputs() = stop;
        // Stays true once set, so a lift in a single frame is enough to fail.
        rearLifted = rearLifted || !bus.rearRightWheel()->isGrounded();
    });
    ASSERT_GT(t, 0.0);
    // 50 km/h is about 13.9 m/s; stopping in 40 m takes a mean deceleration of about 2.4 m/s².
    EXPECT_LT(bus.transform().position().z - startZ, 40.0f);
    EXPECT_FALSE(rearLifted) << "the low centre of mass keeps the rear wheels down";
    EXPECT_GT(bus.brakeInput(), 0.9f);
}

TEST_F(DrivingTest, FullLockAtWalkingPaceTurnsOnANineToFourteenMetreCircle) {
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    settle(bus);
    // The entry into the turn is not on the circle and would distort the fit.
    keep(bus, 5.0f, 1.0f, 8.0); // into the turn
    std::vector<Vec2> track;
    // At 5 km/h the bus covers about 56 m in 40 seconds. That is nearly a lap at a 9 m radius but
    // under two thirds of one at 14 m, hence a fit and not a measured diameter.
    for (int i = 0; i < 40 * 60; ++i) {
        bus.inputs() = cruise(bus, 5.0f, 1.0f);
        runFrames(1);
        if (i % 10 == 0) track.push_back({bus.transform().position().x, bus.transform().position().z});
    }
    const float r = fitCircleRadius(track);
    EXPECT_GE(r, 9.0f);
    EXPECT_LE(r, 14.0f);
    EXPECT_NEAR(bus.speed(), 5.0f, 1.5f);
}

TEST_F(DrivingTest, AFullLockTurnAtThirtyStaysUpright) {
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    settle(bus);
    // Aiming at 31 lets the wait for 30 end even if the speed settles slightly below its target.
    ASSERT_GT(runUntil([&] { return bus.speed() >= 30.0f; }, 30.0, [&] { bus.inputs() = cruise(bus, 31.0f, 0.0f); }), 0.0);
    float worstTilt = 0.0f;
    int wheelsUp = 0;
    for (int i = 0; i < 15 * 60; ++i) {
        bus.inputs() = cruise(bus, 30.0f, 1.0f);
        runFrames(1);
        worstTilt = std::max(worstTilt, angleBetween(bus.transform().up(), kUp));
        // Counts wheels in the air summed over all 900 frames, so zero means no wheel lifted in
        // any of them.
        for (int w = 0; w < bus.wheelCount(); ++w) wheelsUp += bus.wheel(w).isGrounded() ? 0 : 1;
    }
    EXPECT_LT(worstTilt, 10.0f);
    EXPECT_EQ(wheelsUp, 0) << "no wheel leaves the ground";
    EXPECT_GT(bus.speed(), 20.0f);
    const float heading = bus.transform().eulerAngles().y;
    EXPECT_GT(std::abs(deltaAngle(0.0f, heading)), 1.0f) << "it did turn";
}

TEST_F(DrivingTest, ReportedSpeedMatchesTheDistanceCovered) {
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    settle(bus);
    ASSERT_GT(runUntil([&] { return bus.speed() >= 39.0f; }, 30.0, [&] { bus.inputs() = cruise(bus, 40.0f, 0.0f); }), 0.0);
    // Lets the speed become steady before the measurement starts.
    keep(bus, 40.0f, 0.0f, 5.0);
    const Vec3 from = bus.transform().position();
    float sum = 0.0f;
    for (int i = 0; i < 600; ++i) {
        bus.inputs() = cruise(bus, 40.0f, 0.0f);
        runFrames(1);
        sum += bus.speed();
    }
    // 600 frames are 10 seconds, and 3.6 turns m/s into km/h: 111 m gives about 40. The straight
    // line between the end points equals the path because the steering is zero.
    const float measured = glm::length(bus.transform().position() - from) / 10.0f * 3.6f;
    EXPECT_NEAR(sum / 600.0f, measured, 0.5f);
    // signedForwardSpeed() is in m/s while speed() is in km/h.
    EXPECT_NEAR(bus.signedForwardSpeed() * 3.6f, bus.speed(), 0.5f);
    EXPECT_EQ(bus.direction(), 1);
}

} // namespace
} // namespace hh::test
