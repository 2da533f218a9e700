// Spline paths: arc-length measure, followers at a speed in metres per second, junction nodes.
#include "fixtures/engine_fixture.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/path_node.h"
#include "platform/paths/spline_path.h"

#include <string>
#include <vector>

namespace hh::test {
namespace {

class SplinePathTest : public EngineTest {
protected:
    SplinePathTest() { scene = &loadScene(0, [](Scene&) {}); }

    SplinePath& spline(const std::string& name, std::vector<Vec3> points) {
        auto& s = scene->createObject(name).addComponent<SplinePath>();
        s.setPoints(std::move(points));
        return s;
    }
    PathFollower& follower(SplinePath& s, float speed) {
        auto& f = scene->createObject("car").addComponent<PathFollower>();
        f.setSpline(&s);
        f.setSpeed(speed);
        return f;
    }
    Scene* scene = nullptr;
};

TEST_F(SplinePathTest, PercentIsAShareOfTheLengthSoSpeedIsMetresPerSecond) {
    // A bent road: 100 m east, then 100 m north, rounded at the corner.
    SplinePath& s = spline("road", {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
    // The curve goes through the corner point, so it swings a little wide of the two legs on both sides.
    EXPECT_GT(s.length(), 200.0f);
    EXPECT_LT(s.length(), 210.0f);
    // The curve passes through its control points.
    for (int i = 0; i < 3; ++i) {
        const Vec3 p = s.evaluate(s.percentOfPoint(i));
        EXPECT_NEAR(glm::length(p - s.points()[static_cast<size_t>(i)]), 0.0f, 1e-3f) << i;
    }
    PathFollower& f = follower(s, 10.0f);
    const Vec3 start = f.transform().position();
    Vec3 last = start;
    float driven = 0.0f;
    for (int i = 0; i < 300; ++i) { // 5 s at 10 m/s
        engine->runFrame(kFrame);
        const Vec3 now = f.transform().position();
        driven += glm::length(now - last);
        last = now;
    }
    EXPECT_NEAR(driven, 50.0f, 0.5f);
    EXPECT_NEAR(f.percent() * s.length(), 50.0f, 0.5f);
    EXPECT_NEAR(yawOf(f.transform().forward()), 90.0f, 10.0f); // heading east along the first leg
}

// A caller moving along the curve passes where its last look-up landed: whatever it passes (a small
// step either way, a jump, the ends and beyond, a stale place), the answer is the one found afresh.
TEST_F(SplinePathTest, ALookUpFromWhereTheLastLandedFindsWhatAFreshOneFinds) {
    SplinePath& s = spline("road", {{0, 0, 0}, {40, 0, 0}, {40, 0, 0}, {60, 0, 30}, {0, 0, 80}});
    const double percents[] = {0.0, 0.001, 0.002, 0.01, 0.5, 0.499, 0.3, 0.31, 1.0, 0.999, 1.2, -0.1, 0.0, 0.75, 0.2501, 0.25};
    int hint = -1;
    for (double p : percents) {
        Vec3 ahead, aheadFresh;
        const Vec3 at = s.evaluate(p, &ahead, &hint);
        const Vec3 fresh = s.evaluate(p, &aheadFresh);
        EXPECT_EQ(at, fresh) << p;
        EXPECT_EQ(ahead, aheadFresh) << p;
    }
    hint = 100000; // from another, longer curve
    EXPECT_EQ(s.evaluate(0.6, nullptr, &hint), s.evaluate(0.6));
}

TEST_F(SplinePathTest, SpeedIsNeverNegativeAndABackwardFollowerFacesTheOtherWay) {
    SplinePath& s = spline("road", {{0, 0, 0}, {0, 0, 100}});
    PathFollower& f = follower(s, 5.0f);
    f.setSpeed(-3.0f);
    EXPECT_EQ(f.speed(), 0.0f);
    f.setSpeed(5.0f);
    f.setDirection(PathDirection::Backward);
    f.setPlacement({{2.5f, 0.0f}});
    f.setPercent(1.0);
    runSeconds(2);
    EXPECT_NEAR(f.transform().position().z, 90.0f, 0.2f);
    // Lateral offset is to the right of the spline's forwards: +X for a spline heading +Z.
    EXPECT_NEAR(f.transform().position().x, 2.5f, 1e-3f);
    EXPECT_NEAR(yawOf(f.transform().forward()), 180.0f, 0.5f);
}

TEST_F(SplinePathTest, NodesPassedAreReportedOnceInTheOrderDrivenAndSetPercentReportsNone) {
    SplinePath& s = spline("street", {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}, {0, 0, 150}});
    auto& n1 = scene->createObject("Junction_1").addComponent<PathNode>();
    auto& n2 = scene->createObject("Junction_2").addComponent<PathNode>();
    n2.connect(s, 2);
    n1.connect(s, 1);
    PathFollower& f = follower(s, 0.0f);
    std::vector<std::string> heard;
    const int id = f.addNodeListener([&](const std::vector<PathFollower::NodePass>& passed) {
        for (const auto& p : passed) heard.push_back(p.node->name() + "@" + std::to_string(p.pointIndex));
    });
    f.setPercent(s.percentOfPoint(2)); // placing never reports
    EXPECT_TRUE(heard.empty());
    f.setPercent(0.0);
    f.move(120.0f); // passes both in one move
    EXPECT_EQ(heard, (std::vector<std::string>{"Junction_1@1", "Junction_2@2"}));
    f.setDirection(PathDirection::Backward);
    f.move(80.0f); // from 120 m back to 40 m: node 2 then node 1
    EXPECT_EQ(heard, (std::vector<std::string>{"Junction_1@1", "Junction_2@2", "Junction_2@2", "Junction_1@1"}));
    f.removeNodeListener(id);
    f.move(20.0f);
    f.setDirection(PathDirection::Forward);
    f.move(100.0f);
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(SplinePathTest, EndBehaviourStopLoopOrTurnBackOntoTheOtherSide) {
    struct Case {
        PathFollower::EndBehaviour end;
        double percentAfter;
        PathDirection directionAfter;
        float offsetAfter;
    };
    const Case cases[] = {{PathFollower::EndBehaviour::Stop, 1.0, PathDirection::Forward, 2.5f},
                          {PathFollower::EndBehaviour::Loop, 0.0, PathDirection::Forward, 2.5f},
                          {PathFollower::EndBehaviour::TurnBack, 1.0, PathDirection::Backward, -2.5f}};
    for (const Case& c : cases) {
        SplinePath& s = spline("short", {{0, 0, 0}, {0, 0, 20}});
        PathFollower& f = follower(s, 0.0f);
        f.endBehaviour = c.end;
        f.setPlacement({{2.5f, 0.0f}});
        int ends = 0;
        f.onEndReached.add([&] { ++ends; });
        f.setPercent(0.9);
        f.move(5.0f);
        EXPECT_EQ(ends, 1) << static_cast<int>(c.end);
        EXPECT_NEAR(f.percent(), c.percentAfter, 1e-9) << static_cast<int>(c.end);
        EXPECT_EQ(f.direction(), c.directionAfter);
        EXPECT_EQ(f.placement().offset.x, c.offsetAfter);
    }
}

TEST_F(SplinePathTest, TurningBackOnACurveCrossesIntoTheOtherLaneWithoutAJump) {
    // 0.1 m steps to the end of a 40 m street and back: on a curve the follower drives half a circle
    // from +2.5 m across to -2.5 m (7.85 m, past the end by the circle's radius) and then on back;
    // without one it jumps 5 m and turns round at once.
    for (const bool curve : {true, false}) {
        SplinePath& s = spline("street", {{0, 0, 0}, {0, 0, 40}});
        PathFollower& f = follower(s, 0.0f);
        f.endBehaviour = PathFollower::EndBehaviour::TurnBack;
        f.turnBackOnCurve = curve;
        f.setPlacement({{2.5f, 0.0f}});
        f.setPercent(0.75);
        Vec3 at = f.transform().position();
        float yaw = yawOf(f.transform().forward());
        float longestStep = 0.0f, sharpestTurn = 0.0f, farthest = 0.0f;
        for (int i = 0; i < 200; ++i) {
            f.move(0.1f);
            const Vec3 now = f.transform().position();
            longestStep = std::max(longestStep, glm::length(now - at));
            sharpestTurn = std::max(sharpestTurn, std::abs(deltaAngle(yaw, yawOf(f.transform().forward()))));
            farthest = std::max(farthest, now.z);
            at = now;
            yaw = yawOf(f.transform().forward());
        }
        EXPECT_EQ(f.direction(), PathDirection::Backward);
        EXPECT_FALSE(f.blending());
        EXPECT_NEAR(at.x, -2.5f, 1e-3f) << curve; // on the other lane, heading back
        EXPECT_NEAR(at.z, curve ? 30.0f + 2.5f * glm::pi<float>() : 30.0f, 0.02f) << curve;
        EXPECT_NEAR(std::abs(deltaAngle(yaw, 180.0f)), 0.0f, 0.1f) << curve;
        if (curve) {
            EXPECT_LT(longestStep, 0.15f);
            EXPECT_LT(sharpestTurn, 3.5f); // 180 degrees over 78 steps: 2.3 a step on a true circle
            EXPECT_NEAR(farthest, 42.5f, 0.05f);
        } else {
            EXPECT_NEAR(longestStep, 5.0f, 0.1f);
            EXPECT_NEAR(sharpestTurn, 180.0f, 0.1f);
        }
    }
}

TEST_F(SplinePathTest, ClippedRangeMapsBothWays) {
    SplinePath& s = spline("road", {{0, 0, 0}, {0, 0, 100}});
    PathFollower& f = follower(s, 0.0f);
    f.clipFrom = 0.2;
    f.clipTo = 0.6;
    EXPECT_NEAR(f.clipPercent(0.4), 0.5, 1e-9);
    EXPECT_NEAR(f.unclipPercent(0.5), 0.4, 1e-9);
    EXPECT_NEAR(f.travel(0.0, 20.0f, PathDirection::Forward), 0.5, 1e-6); // 20 m of a 40 m range
    f.setPercent(0.5);
    EXPECT_NEAR(f.transform().position().z, 40.0f, 1e-3f);
}

} // namespace
} // namespace hh::test
