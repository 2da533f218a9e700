// The waypoint path mover: following a path at its speed, the events at each waypoint, and the pause,
// hold and resume that traffic cars and signals use.
#include "fixtures/engine_fixture.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/paths/waypoint_path.h"
#include "platform/paths/waypoint_path_mover.h"

#include <string>
#include <vector>

namespace hh::test {
namespace {

// The tests drive a mover along one straight path and check where it stands, which waypoint it
// last reached and which callbacks were heard. The path has eleven points 10 m apart, so at 10 m/s
// one second is one waypoint. Pause, hold and resume callbacks write their names to a journal, in
// which one test also records waypoint events, so both the order and the number of calls can be
// compared.
class WaypointPathMoverTest : public EngineTest {
protected:
    WaypointPathMoverTest() {
        scene = &loadScene(0, [](Scene&) {});
        SceneObject& po = scene->createObject("Path1");
        po.transform().setPosition({100.0f, 0.0f, 0.0f});
        path = &po.addComponent<WaypointPath>();
        // Points are local to the path object, which stands at x = 100; a mover that ignored the
        // object's Transform would drive at x = 0.
        for (int i = 0; i < 11; ++i) path->points.push_back({0.0f, 0.0f, 10.0f * static_cast<float>(i)});
    }
    WaypointPathMover& mover(float speed, int startPoint = 0) {
        auto& m = scene->createObject("car").addComponent<WaypointPathMover>();
        m.path = path;
        m.startPoint = startPoint;
        m.changeSpeed(speed);
        for (const char* hook : {"pause", "hold", "resume"}) {
            CallbackList& list = std::string(hook) == "pause" ? m.onPause : std::string(hook) == "hold" ? m.onHold : m.onResume;
            // The hook is captured by value because the loop variable is gone by the time the
            // callback runs.
            list.add([this, hook] { journal.push_back(hook); });
        }
        return m;
    }
    float z(const WaypointPathMover& m) const { return m.transform().position().z; }

    Scene* scene = nullptr;
    WaypointPath* path = nullptr;
};

TEST_F(WaypointPathMoverTest, PathPointsMoveWithThePathObject) {
    EXPECT_FLOAT_EQ(path->point(3).x, 100.0f);
    EXPECT_FLOAT_EQ(path->point(3).z, 30.0f);
    EXPECT_FLOAT_EQ(path->point(99).z, 100.0f); // clamped to the last point
}

TEST_F(WaypointPathMoverTest, StartsOnItsStartPointAndDrivesAtItsSpeed) {
    WaypointPathMover& m = mover(10.0f, 2);
    runFrames(1);
    // Placing on waypoint 2 and the first step of driving both happen in the first frame, hence
    // one frame's travel beyond 20 m.
    EXPECT_NEAR(z(m), 20.0f + 10.0f * kFrame, 1e-3f);
    runSeconds(1.0);
    EXPECT_NEAR(z(m), 30.0f + 10.0f * kFrame, 0.05f);
    // The current point is the last one reached, not the one ahead: the mover is just past 30 m.
    EXPECT_EQ(m.currentPoint(), 3);
    EXPECT_NEAR(m.transform().position().x, 100.0f, 1e-4f);
}

TEST_F(WaypointPathMoverTest, FiresEachWaypointsEventsOnceWhenReached) {
    WaypointPathMover& m = mover(50.0f);
    m.moveOnStart = false;
    // Started by hand before any frame runs, because the lists in waypointEvents are indexed on
    // the next line and must exist by then.
    m.startMove();
    for (int i = 0; i < 11; ++i) m.waypointEvents[static_cast<size_t>(i)].add([this, i] { journal.push_back(std::to_string(i)); });
    // 100 m at 50 m/s takes 2 s; the third second would show an event fired twice or a drive past
    // the end.
    runSeconds(3.0);
    std::vector<std::string> reached;
    for (const std::string& j : journal)
        if (j != "pause" && j != "hold" && j != "resume") reached.push_back(j);
    // Waypoint 0 was reached when the move began, before its list had a listener.
    EXPECT_EQ(reached, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_FALSE(m.isMoving());
    EXPECT_NEAR(z(m), 100.0f, 1e-4f);
}

TEST_F(WaypointPathMoverTest, PauseWithSecondsResumesByItselfAndHoldWithZeroWaitsForResume) {
    struct Case {
        bool hold;
        float seconds;
        bool movingAfterTwoSeconds;
        std::vector<std::string> hooks;
    };
    const Case cases[] = {{false, 1.5f, true, {"pause", "resume"}},
                          {false, 0.0f, false, {"pause"}},
                          {true, 1.5f, true, {"hold", "resume"}},
                          {true, 0.0f, false, {"hold"}}};
    for (const Case& c : cases) {
        // All cases share the fixture's journal, so each must start with it empty.
        journal.clear();
        WaypointPathMover& m = mover(10.0f);
        runFrames(1);
        if (c.hold) m.hold(c.seconds);
        else m.pause(c.seconds);
        const float at = z(m);
        runSeconds(1.4);
        EXPECT_FLOAT_EQ(z(m), at) << "still standing just before the pause ends";
        runSeconds(0.6);
        EXPECT_EQ(z(m) > at, c.movingAfterTwoSeconds) << c.hold << " " << c.seconds;
        // Compared before the resume below, which would add its own entry for the cases that are
        // still standing.
        EXPECT_EQ(journal, c.hooks);
        m.resume();
        const float before = z(m);
        runFrames(2);
        EXPECT_GT(z(m), before);
        // Each case gets a fresh mover; the frame after lets the old one go before the next is
        // created.
        engine->destroy(m.sceneObject());
        runFrames(1);
    }
}

TEST_F(WaypointPathMoverTest, ResumeOfAMoverThatIsNotStoppedIsNotHeard) {
    WaypointPathMover& m = mover(10.0f);
    runFrames(1);
    m.resume();
    EXPECT_TRUE(journal.empty());
}

TEST_F(WaypointPathMoverTest, DrivesToItsStartPointFirstWhenAsked) {
    WaypointPathMover& m = mover(10.0f, 5);
    m.moveOnStart = false;
    m.moveToStartPoint = true;
    m.transform().setPosition({100.0f, 0.0f, 30.0f});
    runFrames(1);
    m.startMove();
    // Six frames are 0.1 s, so 1 m from z = 30. Two more seconds bring it to about 51 m, just past
    // waypoint 5.
    runFrames(6);
    EXPECT_NEAR(z(m), 31.0f, 0.01f); // from where it stood, not put on waypoint 5
    runSeconds(2.0);
    EXPECT_EQ(m.currentPoint(), 5);
}

TEST_F(WaypointPathMoverTest, StopEndsTheMovement) {
    WaypointPathMover& m = mover(10.0f);
    runFrames(5);
    // No seconds and no resume here: a stop ends the move itself, so the mover no longer counts as
    // moving.
    m.stop();
    const float at = z(m);
    runSeconds(1.0);
    EXPECT_FLOAT_EQ(z(m), at);
    EXPECT_FALSE(m.isMoving());
}

} // namespace
} // namespace hh::test
