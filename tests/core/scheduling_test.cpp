// Delayed calls by method name and timed routines, in game and real time.
#include "fixtures/engine_fixture.h"

#include <string>
#include <vector>

namespace hh::test {
namespace {

// Schedules work on components and checks when it runs, first as delayed calls by method name and
// then as coroutines. A component registers its callable names in its constructor, invoke() queues
// one with a delay, and running frames makes it due. Routines run up to their first wait when
// started and continue when that wait is over, be it game seconds, real seconds, a frame, a
// physics step or another routine. Both stop with the component that owns them, and the time scale
// holds back the waits in game time only.
class Caller : public Component {
public:
    Caller() {
        // Stores the game time of the call, so a test can check when it fired as well as how
        // often.
        registerMethod("Ring", [this] { rings.push_back(engine().time().time()); });
        // Destroys the whole object from within one of its own delayed calls. The destruction is
        // queued, so the component is still there when the call returns.
        registerMethod("SelfDestruct", [this] { engine().destroy(sceneObject()); });
    }
    std::vector<double> rings;
};

class SchedulingTest : public EngineTest {
protected:
    Caller& makeCaller() {
        Scene& s = loadScene(0, [](Scene& sc) { sc.createObject("caller").addComponent<Caller>(); });
        return *s.find("caller")->getComponent<Caller>();
    }
};

TEST_F(SchedulingTest, DelayedCallFiresOnceAfterItsDelayInGameTime) {
    Caller& c = makeCaller();
    c.invoke("Ring", 0.5);
    EXPECT_TRUE(c.isInvoking("Ring"));
    runSeconds(0.45);
    EXPECT_TRUE(c.rings.empty());
    runSeconds(0.1);
    ASSERT_EQ(c.rings.size(), 1u);
    // A call runs in the first frame at or past its due time, so it can be up to one frame late.
    // The extra 1e-9 allows for rounding in the summed time.
    EXPECT_NEAR(c.rings[0], 0.5, 1.0 / 60.0 + 1e-9);
    runSeconds(2);
    EXPECT_EQ(c.rings.size(), 1u);
    EXPECT_FALSE(c.isInvoking("Ring"));
}

TEST_F(SchedulingTest, DelayedCallStandsStillAtTimeScaleZeroAndFiresWhenTimeRunsAgain) {
    Caller& c = makeCaller();
    c.invoke("Ring", 1.0);
    runSeconds(0.5);
    engine->time().setTimeScale(0.0f);
    // Five seconds of frames add nothing to game time, so half of the delay is still to come
    // afterwards.
    runSeconds(5);
    EXPECT_TRUE(c.rings.empty());
    engine->time().setTimeScale(1.0f);
    // Brings game time to 0.95 s, just short of the delay. The 0.1 s after it passes 1.0.
    runSeconds(0.45);
    EXPECT_TRUE(c.rings.empty());
    runSeconds(0.1);
    EXPECT_EQ(c.rings.size(), 1u);
}

TEST_F(SchedulingTest, RepeatingCallsAndCancelling) {
    Caller& c = makeCaller();
    c.invokeRepeating("Ring", 1.0, 0.3);
    // The calls are due at 1.0, 1.3, 1.6 and 1.9 s. The run ends just after 1.91 s, well before a
    // fifth at 2.2.
    runSeconds(1.0 + 0.3 * 3 + 0.01);
    EXPECT_EQ(c.rings.size(), 4u);
    c.cancelInvoke("Ring");
    runSeconds(2);
    EXPECT_EQ(c.rings.size(), 4u);
}

TEST_F(SchedulingTest, EachCallIsItsOwnEvenWithTheSameName) {
    Caller& c = makeCaller();
    c.invoke("Ring", 0.2);
    // A second invoke() with the same name neither replaces nor merges with the first.
    c.invoke("Ring", 0.2);
    runSeconds(0.3);
    EXPECT_EQ(c.rings.size(), 2u);
}

TEST_F(SchedulingTest, UnknownMethodNameIsLoggedAsAnErrorNotDropped) {
    Caller& c = makeCaller();
    c.invoke("NoSuchThing", 0.1);
    // No frame has been run, so the error is logged by invoke() itself and not when the delay
    // ends.
    EXPECT_TRUE(log.contains("NoSuchThing"));
    EXPECT_EQ(log.lines().back().level, LogLevel::Error);
}

TEST_F(SchedulingTest, DelayedCallsStopWhenTheirComponentIsDestroyed) {
    Caller& c = makeCaller();
    // The component is gone after the run, so its fate is read through a handle and not through
    // the reference.
    Ref<Caller> ref(c);
    c.invoke("SelfDestruct", 0.1);
    c.invoke("Ring", 0.5);
    runSeconds(1);
    EXPECT_FALSE(ref);
    // The ring due at 0.5 s was still waiting when the object went at 0.1 s. It has to leave the
    // queue, or it would run on a destroyed component.
    EXPECT_EQ(engine->scheduler().pendingCalls(), 0);
}

/// Notes the name of each call it receives, in the order they arrive.
class NamedCalls : public Component {
public:
    NamedCalls() {
        // The name pointer is captured by value. It points to a string literal and so stays valid
        // after the loop.
        for (const char* n : {"A", "B", "C", "D", "E"}) registerMethod(n, [this, n] { calls.push_back(n); });
    }
    std::vector<std::string> calls;
};

TEST_F(SchedulingTest, CallsDueInOneFrameRunByDueTimeThenInTheOrderTheyWereScheduled) {
    Scene& s = loadScene(0, [](Scene& sc) { sc.createObject("calls").addComponent<NamedCalls>(); });
    runFrames(1);
    NamedCalls& c = *s.find("calls")->getComponent<NamedCalls>();
    // Every delay below is shorter than one frame (1/60 s), so all five fall due in the next frame.
    struct Scheduled {
        const char* method;
        double delay;
    };
    // The order of the calls differs from the order of the delays, and two delays occur twice.
    // Sorting by time gives A and D at 0.004, B and C at 0.010, then E, and each pair keeps the
    // order in which it was scheduled.
    for (const Scheduled& call : {Scheduled{"B", 0.010}, Scheduled{"A", 0.004}, Scheduled{"C", 0.010},
                                  Scheduled{"D", 0.004}, Scheduled{"E", 0.012}}) {
        c.invoke(call.method, call.delay);
    }
    runFrames(1);
    EXPECT_EQ(c.calls, (std::vector<std::string>{"A", "D", "B", "C", "E"}));
}

// Routines ------------------------------------------------------------------------------------------

class Waiter : public Component {
public:
    std::vector<std::string> marks;
    Routine gameSeconds(double s) {
        co_await waitForSeconds(s);
        marks.push_back("game");
    }
    Routine realSeconds(double s) {
        co_await waitForSecondsRealtime(s);
        marks.push_back("real");
    }
    Routine frames() {
        marks.push_back("f0");
        co_await nextFrame();
        marks.push_back("f1");
        co_await nextFrame();
        marks.push_back("f2");
    }
    Routine step() {
        co_await nextPhysicsStep();
        // Records the step count at the moment the routine resumes, which shows exactly which step
        // woke it.
        marks.push_back("step@" + std::to_string(engine().time().physicsStepCount()));
    }
    Routine inner() {
        co_await waitForSeconds(0.2);
        marks.push_back("inner");
    }
    Routine outer() {
        // Suspends this routine until the inner one has finished, including the inner one's own
        // wait.
        co_await inner();
        marks.push_back("outer");
    }
};

class RoutineTest : public EngineTest {
protected:
    Waiter& makeWaiter() {
        Scene& s = loadScene(0, [](Scene& sc) { sc.createObject("w").addComponent<Waiter>(); });
        runFrames(1);
        return *s.find("w")->getComponent<Waiter>();
    }
};

TEST_F(RoutineTest, GameSecondsWaitStandsStillWhilePausedRealSecondsDoNot) {
    Waiter& w = makeWaiter();
    w.startRoutine(w.gameSeconds(1.0));
    w.startRoutine(w.realSeconds(1.0));
    engine->time().setTimeScale(0.0f);
    // Long enough for both waits of one second, but with the time scale at zero only the real one
    // moves on.
    runSeconds(1.1);
    EXPECT_EQ(w.marks, (std::vector<std::string>{"real"}));
    engine->time().setTimeScale(1.0f);
    runSeconds(1.1);
    EXPECT_EQ(w.marks, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RoutineTest, FrameWaitsResumeOncePerFrameAndTheBodyRunsAtStart) {
    Waiter& w = makeWaiter();
    w.startRoutine(w.frames());
    // No frame has been run since startRoutine(), so the first mark was made inside that call.
    EXPECT_EQ(w.marks, (std::vector<std::string>{"f0"})) << "runs up to its first wait at once";
    runFrames(1);
    EXPECT_EQ(w.marks.size(), 2u);
    runFrames(1);
    EXPECT_EQ(w.marks.size(), 3u);
}

TEST_F(RoutineTest, PhysicsStepWaitResumesAfterTheNextStep) {
    Waiter& w = makeWaiter();
    const auto before = engine->time().physicsStepCount();
    w.startRoutine(w.step());
    // Three frames are 0.05 s, more than one physics step of 0.02 s, so at least one step is
    // certain. The routine waits once and leaves a single mark however many follow.
    runFrames(3);
    ASSERT_EQ(w.marks.size(), 1u);
    EXPECT_EQ(w.marks[0], "step@" + std::to_string(before + 1));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToTheEndFirst) {
    Waiter& w = makeWaiter();
    w.startRoutine(w.outer());
    runSeconds(0.1);
    EXPECT_TRUE(w.marks.empty());
    // The total of 0.3 s passes the inner wait of 0.2 s. The outer routine has no wait of its own
    // and finishes right behind it.
    runSeconds(0.2);
    EXPECT_EQ(w.marks, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(RoutineTest, RoutinesStopWhenTheirObjectIsDeactivatedOrStopped) {
    Waiter& w = makeWaiter();
    w.startRoutine(w.gameSeconds(0.5));
    w.sceneObject().setActive(false);
    // Activating the object again does not bring back the routine that the deactivation stopped.
    w.sceneObject().setActive(true);
    const RoutineId id = w.startRoutine(w.realSeconds(0.5));
    // Stopped by its id before any time has passed, so neither routine may leave a mark in the
    // second that follows.
    w.stopRoutine(id);
    runSeconds(1);
    EXPECT_TRUE(w.marks.empty());
    EXPECT_EQ(engine->scheduler().runningRoutines(), 0);
}

TEST_F(RoutineTest, RoutinesStopWhenTheirObjectIsDestroyed) {
    Waiter& w = makeWaiter();
    w.startRoutine(w.gameSeconds(0.5));
    engine->destroy(w.sceneObject());
    runSeconds(1);
    // The waiter is destroyed by now, so only the scheduler is asked and the reference is left
    // alone.
    EXPECT_EQ(engine->scheduler().runningRoutines(), 0);
}

} // namespace
} // namespace hh::test
