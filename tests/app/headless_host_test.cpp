// The headless host: fixed frames as fast as the CPU allows, and a long frame that counts only as
// much as the window would let it, so physics steps per frame stay bounded.
#include "fixtures/engine_fixture.h"
#include "platform/app/headless_host.h"

#include <algorithm>

namespace hh::test {
namespace {

class StepCounter : public Component {
public:
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};

class HeadlessHostTest : public EngineTest {};

TEST_F(HeadlessHostTest, RunsSixtyFramesForEachSecondOfGameTime) {
    loadScene(0, [](Scene& s) { s.createObject("c").addComponent<StepCounter>(); });
    const HeadlessRun run = HeadlessHost(*engine).run(30.0);
    EXPECT_EQ(run.frames, 1800u);
    EXPECT_NEAR(run.gameSeconds, 30.0, 1e-3);
    EXPECT_EQ(engine->time().physicsStepCount(), 1500u);
}

TEST_F(HeadlessHostTest, ALongFrameRunsNoMorePhysicsStepsThanTheWindowAllows) {
    struct Case {
        float frameSeconds;
        int steps; // in the first frame
    };
    const int cap = static_cast<int>(kMaxFrameSeconds / Time::kFixedDeltaTime + 0.5f);
    for (const Case c : {Case{1.0f / 60.0f, 0}, Case{0.05f, 2}, Case{kMaxFrameSeconds, cap}, Case{0.5f, cap},
                         Case{30.0f, cap}}) {
        SCOPED_TRACE(c.frameSeconds);
        restartEngine();
        loadScene(0, [](Scene& s) { s.createObject("c").addComponent<StepCounter>(); });
        StepCounter& counter = *engine->findObjectOfType<StepCounter>();
        const HeadlessRun run = HeadlessHost(*engine, c.frameSeconds).run(1e9, c.frameSeconds);
        EXPECT_EQ(run.frames, 1u);
        EXPECT_EQ(counter.steps, c.steps);
        EXPECT_NEAR(run.realSeconds, c.frameSeconds, 1e-6);
        EXPECT_NEAR(run.gameSeconds, std::min(c.frameSeconds, kMaxFrameSeconds), 1e-6);
    }
}

} // namespace
} // namespace hh::test
