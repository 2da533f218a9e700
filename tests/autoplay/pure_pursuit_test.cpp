// The bot's route finding and path following, on a simple bicycle model of a bus.
#include "autoplay/pure_pursuit.h"
#include "autoplay/road_graph.h"
#include "scenes/content.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hh::test {
namespace {

/// A kinematic bicycle: throttle and brake as accelerations, steering with a limited rate.
struct Bicycle {
    Vec3 position{0.0f};
    float yaw = 0.0f; // degrees
    float speed = 0.0f;
    float steer = 0.0f; // -1..1, follows the command at a limited rate
    float wheelbase = 6.0f;
    float maxSteerDeg = 32.0f;

    Vec3 forward() const { return {std::sin(radians(yaw)), 0.0f, std::cos(radians(yaw))}; }
    void step(const PilotCommand& c, float dt) {
        steer += std::clamp(c.steer - steer, -2.0f * dt, 2.0f * dt);
        const float dir = c.reverse ? -1.0f : 1.0f;
        speed += dir * c.throttle * 1.4f * dt;
        const float decel = c.brake * 5.0f * dt;
        speed = std::abs(speed) <= decel ? 0.0f : speed - std::copysign(decel, speed);
        // The rear axle moves along the heading; the heading turns with the front wheels.
        const Vec3 rear = position - forward() * (wheelbase * 0.5f);
        const float yawRate = speed * std::tan(radians(steer * maxSteerDeg)) / wheelbase;
        yaw += degrees(yawRate * dt);
        const Vec3 newRear = rear + forward() * speed * dt;
        position = newRear + forward() * (wheelbase * 0.5f);
    }
    PilotState state() const { return {position, forward(), speed, wheelbase, maxSteerDeg}; }
};

struct Drive {
    float worstCrossTrack = 0.0f;
    float seconds = 0.0f;
    bool arrived = false;
};

Drive drive(PurePursuit& pilot, Bicycle& bus, float limitSeconds) {
    Drive d;
    const float dt = 0.02f;
    while (d.seconds < limitSeconds) {
        const PilotCommand c = pilot.update(bus.state(), dt);
        if (c.arrived) {
            d.arrived = true;
            break;
        }
        bus.step(c, dt);
        d.seconds += dt;
        if (pilot.progress() > 3.0f && pilot.remaining() > 3.0f)
            d.worstCrossTrack = std::max(d.worstCrossTrack, pilot.crossTrackError());
    }
    return d;
}

DrivingPath planned(std::vector<PathPoint> pts, float maxSpeed) {
    pts = densify(pts, 2.0f);
    limitSpeedsForBends(pts, 1.6f, maxSpeed);
    DrivingPath path(pts);
    path.planSpeeds(1.5f);
    return path;
}

TEST(PurePursuitTest, FollowsATownRouteInItsLaneAndStopsAtTheEnd) {
    const GameContent content = loadContent(defaultContentDir());
    const RoadGraph roads(content.world);
    // From the first career level's start to its destination, through the town's junctions.
    const LevelEntry& level = content.levels[6];
    Bicycle bus;
    bus.position = level.start.position;
    bus.yaw = level.start.yaw;
    auto route = roads.route(bus.position, bus.forward(), level.destination.position);
    ASSERT_TRUE(route.has_value());
    PurePursuit pilot;
    pilot.setPath(planned(*route, 12.0f));
    ASSERT_GT(pilot.path().length(), 500.0f);
    const Drive d = drive(pilot, bus, 400.0f);
    EXPECT_TRUE(d.arrived);
    EXPECT_LT(d.worstCrossTrack, 1.5f) << "stays in its lane through the turns";
    EXPECT_LT(glm::length(bus.position - level.destination.position), 1.5f);
    EXPECT_GT(d.seconds, 45.0f) << "a town route at town speeds";
}

TEST(PurePursuitTest, ALongVehiclesRightTurnKeepsItsFrontOutOfTheNewStreetsOncomingLane) {
    // A 12 m street north to a junction, then right (east) along the next; a coach in its lane turns
    // there. Its fixed axle drives no tighter than its lock allows, and its front overhangs that axle
    // by 9 m: on a corner drawn tighter than that it runs wide and its front swings across the new
    // street, where a car may stand waiting for it.
    WorldLayout w;
    w.nodes = {{"a", {0.0f, 0.0f, -120.0f}}, {"b", {0.0f, 0.0f, 0.0f}}, {"c", {120.0f, 0.0f, 0.0f}}};
    w.roads = {{0, 1, 12.0f, false}, {1, 2, 12.0f, false}};
    const RoadGraph roads(w);
    Bicycle coach;
    coach.wheelbase = 6.8f;
    coach.maxSteerDeg = 28.0f; // the lock left at turning speed
    coach.position = {3.0f, 0.0f, -80.0f};
    const float radius = 6.8f / std::tan(radians(28.0f)) * 1.1f;
    const float frontOfAxle = 9.1f, halfWidth = 1.3f;
    // A car waiting in the new street's far lane keeps its near side 1.6 m beyond the middle.
    const float carNearSide = 1.6f;
    for (const float turnRadius : {radius, radius + 3.0f}) {
        Bicycle bus = coach;
        auto route = roads.route(bus.position, bus.forward(), {60.0f, 0.0f, -3.0f}, turnRadius);
        ASSERT_TRUE(route.has_value());
        PurePursuit pilot;
        pilot.setPath(planned(*route, 12.0f));
        float widest = -1e9f; // the front corners' furthest reach beyond the middle of the new street
        const float dt = 0.02f;
        for (float t = 0.0f; t < 120.0f; t += dt) {
            const PilotCommand c = pilot.update(bus.state(), dt);
            if (c.arrived) break;
            bus.step(c, dt);
            const Vec3 f = bus.forward(), right(f.z, 0.0f, -f.x);
            const Vec3 front = bus.position + f * (frontOfAxle - bus.wheelbase * 0.5f);
            for (const float side : {-1.0f, 1.0f}) widest = std::max(widest, (front + right * (side * halfWidth)).z);
        }
        EXPECT_LT(glm::length(bus.position - Vec3(60.0f, 0.0f, -3.0f)), 1.5f) << "turning on " << turnRadius << " m";
        EXPECT_LT(widest, carNearSide - 1.0f) << "turning on " << turnRadius << " m, the front swings into the far lane";
    }
}

TEST(PurePursuitTest, ReversesIntoABayAfterDrivingPastIt) {
    // Drive 30 m up, then back down and 6 m to the right into a bay, ending square to it.
    std::vector<PathPoint> pts{{{0, 0, 0}}, {{0, 0, 15}}, {{0, 0, 30}}};
    for (int i = 1; i <= 12; ++i) {
        const float t = static_cast<float>(i) / 12.0f;
        // A smooth S back and to the right: x from 0 to 6 while z goes from 30 down to 6.
        pts.push_back({{6.0f * (3 * t * t - 2 * t * t * t), 0.0f, 30.0f - 24.0f * t}, true});
    }
    pts.push_back({{6.0f, 0.0f, -3.0f}, true});
    Bicycle bus;
    bus.position = {0, 0, 0};
    PurePursuit pilot;
    pilot.setPath(planned(pts, 6.0f));
    const Drive d = drive(pilot, bus, 120.0f);
    EXPECT_TRUE(d.arrived);
    EXPECT_LT(glm::length(bus.position - Vec3(6, 0, -3)), 1.0f);
    EXPECT_LT(std::abs(deltaAngle(bus.yaw, 0.0f)), 5.0f) << "backed in, still facing up the bay";
}

TEST(PurePursuitTest, RoutesLeaveTowardsTheWayTheVehicleFaces) {
    const GameContent content = loadContent(defaultContentDir());
    const RoadGraph roads(content.world);
    // On the street from (0,-240) to (0,-120), facing north: a goal just behind is reached by going
    // round a block, not by turning on the spot.
    const Vec3 start(3, 0, -180);
    auto ahead = roads.route(start, {0, 0, 1}, {3, 0, -150});
    auto behind = roads.route(start, {0, 0, 1}, {3, 0, -210});
    ASSERT_TRUE(ahead && behind);
    const auto length = [](const std::vector<PathPoint>& p) { return DrivingPath(p).length(); };
    EXPECT_NEAR(length(*ahead), 30.0f, 2.0f);
    EXPECT_GT(length(*behind), 300.0f);
}

} // namespace
} // namespace hh::test
