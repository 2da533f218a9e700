// The simple waypoint follower: walking a list of points at its speed while enabled.
#include "fixtures/engine_fixture.h"
#include "platform/core/scene_object.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/paths/waypoint_list.h"

#include <string>
#include <vector>

namespace hh::test {
namespace {

// Each test builds a list of points and a walker in an empty scene, lets game time run, then
// compares the walker's position, heading and index with distances worked out by hand. The walker
// starts at the origin facing +Z, so the expected places follow from speed times time along the
// legs. The tests cover the corner and the end, disabling and a stopped clock, swapping lists,
// looping, and lists made of live objects instead of fixed positions.
class WaypointFollowerTest : public EngineTest {
protected:
    WaypointFollowerTest() { scene = &loadScene(0, [](Scene&) {}); }

    WaypointList& list(const std::string& name, std::vector<Vec3> points, bool loop = false) {
        auto& l = scene->createObject(name).addComponent<WaypointList>();
        l.positions = std::move(points);
        l.loop = loop;
        return l;
    }
    // Rotation speed 0 means the walker faces its leg at once, which lets the heading checks
    // expect an exact yaw. Only the last test sets a real turning rate.
    WaypointFollower& walker(WaypointList& l, float speed) {
        SceneObject& o = scene->createObject("walker");
        auto& f = o.addComponent<WaypointFollower>();
        f.waypointList = l;
        f.movementSpeed = speed;
        f.rotationSpeed = 0.0f;
        return f;
    }

    Scene* scene = nullptr;
};

void expectVec(const Vec3& got, const Vec3& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(WaypointFollowerTest, WalksThePointsAtItsSpeedFacingAheadAndStopsAtTheEnd) {
    WaypointList& way = list("comeWaypoint", {{0, 0, 10}, {10, 0, 10}, {10, 0, 0}});
    WaypointFollower& f = walker(way, 5.0f);
    int ends = 0;
    f.onEndReached.add([&] { ++ends; });
    Transform& t = f.transform();

    runSeconds(1);
    expectVec(t.position(), {0, 0, 5});
    EXPECT_NEAR(yawOf(t.forward()), 0.0f, 0.01f);
    // 15 m driven by now: 10 m up to the first point and 5 m along the second leg. The index is
    // the point being walked to, hence 1.
    runSeconds(2); // round the corner: distance is kept across it
    expectVec(t.position(), {5, 0, 10});
    EXPECT_NEAR(yawOf(t.forward()), 90.0f, 0.01f);
    EXPECT_EQ(f.currentIndex(), 1);
    // The whole way is 30 m, or 6 s at 5 m/s; the extra 0.1 s keeps frame rounding from leaving it
    // just short.
    runSeconds(3.1);
    expectVec(t.position(), {10, 0, 0});
    EXPECT_TRUE(f.reachedEnd());
    EXPECT_EQ(ends, 1);
    runSeconds(2);
    expectVec(t.position(), {10, 0, 0});
    EXPECT_EQ(ends, 1);
}

TEST_F(WaypointFollowerTest, StopsWhileDisabledAndCarriesOnWhenEnabledAgain) {
    WaypointList& way = list("route", {{0, 0, 20}});
    WaypointFollower& f = walker(way, 2.0f);
    runSeconds(1);
    f.setEnabled(false); // a stopper trigger
    runSeconds(3);
    expectVec(f.transform().position(), {0, 0, 2});
    f.setEnabled(true);
    runSeconds(1);
    expectVec(f.transform().position(), {0, 0, 4});

    // Game time: a paused game pauses the walk.
    engine->time().setTimeScale(0.0f);
    runSeconds(2);
    expectVec(f.transform().position(), {0, 0, 4});
    engine->time().setTimeScale(1.0f);
    f.movementSpeed = 5.0f; // running
    runSeconds(1);
    expectVec(f.transform().position(), {0, 0, 9});
}

TEST_F(WaypointFollowerTest, AnotherListStartsFromItsFirstPoint) {
    WaypointList& come = list("come", {{0, 0, 4}, {0, 0, 8}});
    WaypointList& go = list("go", {{-4, 0, 8}, {-4, 0, 0}});
    WaypointFollower& f = walker(come, 4.0f);
    // 6 m walked, so it has passed the point at 4 m and is on its way to index 1 when the list is
    // swapped.
    runSeconds(1.5);
    EXPECT_EQ(f.currentIndex(), 1);
    f.waypointList = go;
    f.setEnabled(false);
    f.setEnabled(true);
    runSeconds(0.5);
    // Heading from (0, 0, 6) for go's first point, not its second.
    EXPECT_EQ(f.currentIndex(), 0);
    // Half a second at 4 m/s is 2 m, less than the 4.47 m to go's first point, so the index must
    // still be 0.
    const Vec3 towardFirst = glm::normalize(Vec3{-4, 0, 2});
    expectVec(f.transform().position(), Vec3{0, 0, 6} + towardFirst * 2.0f, 0.01f);
}

TEST_F(WaypointFollowerTest, ALoopingListGoesRoundWithoutEnding) {
    WaypointList& ring = list("ring", {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, true);
    WaypointFollower& f = walker(ring, 4.0f);
    int ends = 0;
    f.onEndReached.add([&] { ++ends; });
    // The ring is 16 m round, one lap in 4 s. Its first point lies where the walker stands and
    // costs no time.
    runSeconds(4.0);
    expectVec(f.transform().position(), {0, 0, 0});
    // 34 m more is two laps and 2 m, which ends halfway along the first side.
    runSeconds(8.5);
    expectVec(f.transform().position(), {2, 0, 0});
    EXPECT_FALSE(f.reachedEnd());
    EXPECT_EQ(ends, 0);
}

TEST_F(WaypointFollowerTest, FollowsWaypointObjectsAsTheyAreAndTurnsAtItsRotationSpeed) {
    SceneObject& a = scene->createObject("a");
    a.transform().setPosition({0, 0, -10});
    SceneObject& b = scene->createObject("b");
    b.transform().setPosition({0, 0, -20});
    auto& way = scene->createObject("way").addComponent<WaypointList>();
    way.waypoints = {Ref<Transform>(a.transform()), Ref<Transform>(b.transform())};
    WaypointFollower& f = walker(way, 1.0f);
    f.rotationSpeed = 90.0f;

    // Facing +Z, it needs a half turn to face the first point behind it.
    runSeconds(1);
    EXPECT_NEAR(angleBetween(f.transform().forward(), kForward), 90.0f, 1.0f);
    runSeconds(1);
    EXPECT_NEAR(angleBetween(f.transform().forward(), -kForward), 0.0f, 1.0f);
    // Walking does not wait for the turn: it covered 2 m towards the point while still swinging
    // round.
    expectVec(f.transform().position(), {0, 0, -2});

    engine->destroy(a);
    runFrames(1);
    // The destroyed point is skipped and it walks on to the next.
    runSeconds(1);
    EXPECT_EQ(f.currentIndex(), 1);
    // The walker is near z = -3 now. Moving the point it is heading for shows that positions are
    // read as it walks, not copied at the start.
    b.transform().setPosition({0, 0, -3.5f});
    runSeconds(2);
    expectVec(f.transform().position(), {0, 0, -3.5f}, 0.02f);
    EXPECT_TRUE(f.reachedEnd());
}

} // namespace
} // namespace hh::test
