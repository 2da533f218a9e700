// Which way along a road leads on to a place: the heading a vehicle put back on the road is given.
#include "autoplay/road_graph.h"
#include "scenes/content.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hh::test {
namespace {

Vec3 ahead(float yaw, float metres) { return eulerToQuat({0.0f, yaw, 0.0f}) * kForward * metres; }

/// One straight road of 200 m from the origin, heading `yaw`.
WorldLayout straightRoad(float yaw) {
    WorldLayout w;
    w.nodes = {{"a", Vec3(0.0f)}, {"b", ahead(yaw, 200.0f)}};
    w.roads = {{0, 1, 10.0f, false}};
    return w;
}

TEST(RoadGraphTest, TheWayOnIsAlongTheRoadTowardsTheNextPlaceEitherSideOfNorth) {
    struct Case {
        float roadYaw;
        float from, to; // metres along the road
        float expectYaw;
    };
    for (const Case& c : {Case{1.0f, 50.0f, 150.0f, 1.0f}, Case{1.0f, 150.0f, 50.0f, 181.0f}, Case{359.0f, 50.0f, 150.0f, 359.0f},
                          Case{359.0f, 150.0f, 50.0f, 179.0f}, Case{181.0f, 20.0f, 190.0f, 181.0f},
                          Case{179.0f, 190.0f, 20.0f, 359.0f}}) {
        const RoadGraph roads(straightRoad(c.roadYaw));
        const Vec3 dir = roads.directionToward(ahead(c.roadYaw, c.from), ahead(c.roadYaw, c.to));
        EXPECT_NEAR(glm::length(dir), 1.0f, 1e-4f);
        EXPECT_LT(std::abs(deltaAngle(yawOf(dir), c.expectYaw)), 0.1f)
            << "road " << c.roadYaw << "°, from " << c.from << " m to " << c.to << " m: " << yawOf(dir) << "°";
    }
}

TEST(RoadGraphTest, TheWayOnFollowsTheRoadsNotTheStraightLine) {
    // A road up, across and back down: from near the foot of the first leg, the foot of the last leg
    // lies 20 m to the east, but the road there leads north first.
    WorldLayout w;
    w.nodes = {{"a", {0.0f, 0.0f, 0.0f}}, {"b", {0.0f, 0.0f, 100.0f}}, {"c", {20.0f, 0.0f, 100.0f}}, {"d", {20.0f, 0.0f, 0.0f}}};
    w.roads = {{0, 1, 8.0f, false}, {1, 2, 8.0f, false}, {2, 3, 8.0f, false}};
    const RoadGraph roads(w);
    EXPECT_LT(std::abs(deltaAngle(yawOf(roads.directionToward({0.0f, 0.0f, 10.0f}, {20.0f, 0.0f, 10.0f})), 0.0f)), 0.1f);
    // From the last leg back to the first, the road leads north again.
    EXPECT_LT(std::abs(deltaAngle(yawOf(roads.directionToward({20.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f})), 0.0f)), 0.1f);
    // Along the last leg to its foot: south.
    EXPECT_LT(std::abs(deltaAngle(yawOf(roads.directionToward({20.0f, 0.0f, 80.0f}, {20.0f, 0.0f, 5.0f})), 180.0f)), 0.1f);
}

TEST(RoadGraphTest, ALineToARoadsMiddleEndsInALaneThereForEveryRoadOfTheWorld) {
    // A wandering vehicle's next place: the middle of a road, reached in the lane it arrives in, not
    // the road's middle line (the next line would start at an angle across the road).
    const GameContent content = loadContent(defaultContentDir());
    const RoadGraph roads(content.world);
    const LevelEntry& level = content.levels[6];
    const Vec3 heading = eulerToQuat({0.0f, level.start.yaw, 0.0f}) * kForward;
    ASSERT_GT(roads.edges().size(), 10u);
    for (size_t i = 0; i < roads.edges().size(); ++i) {
        const RoadGraph::Edge& e = roads.edges()[i];
        const Vec3 a = roads.nodes()[static_cast<size_t>(e.a)], b = roads.nodes()[static_cast<size_t>(e.b)];
        const auto line = roads.routeToRoad(level.start.position, heading, static_cast<int>(i));
        ASSERT_TRUE(line.has_value()) << "road " << i;
        const Vec3 end = line->back().position;
        const Vec2 along = glm::normalize(Vec2(b.x - a.x, b.z - a.z));
        const Vec2 fromMiddle = Vec2(end.x, end.z) - (Vec2(a.x, a.z) + Vec2(b.x, b.z)) * 0.5f;
        EXPECT_NEAR(std::abs(along.x * fromMiddle.y - along.y * fromMiddle.x), e.width * 0.25f, 0.05f) << "road " << i << ": in a lane";
        EXPECT_LT(std::abs(glm::dot(along, fromMiddle)), 1.0f) << "road " << i << ": at its middle";
    }
}

} // namespace
} // namespace hh::test
