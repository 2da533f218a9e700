// A mission counts its steps once each and completes once, on the last.
#include "fixtures/engine_fixture.h"
#include "missions/mission_progress.h"

#include <gtest/gtest.h>

namespace hh::test {
namespace {

// Builds a mission with a chosen number of steps, reports steps one at a time, and checks the
// count, the completion and its callback.
class MissionProgressTest : public EngineTest {
protected:
    // The pointer is filled while loadScene builds the scene, and the component stays owned by
    // that scene. total is set before any step is reported.
    MissionProgress& progress(int total) {
        MissionProgress* p = nullptr;
        loadScene(0, [&](Scene& s) { p = &s.createObject("Level").addComponent<MissionProgress>(); });
        p->kind = "Trailer";
        p->total = total;
        return *p;
    }
};

TEST_F(MissionProgressTest, CompletesOnceOnTheLastStepAndCountsNoFurther) {
    MissionProgress& p = progress(3);
    int completions = 0;
    p.onComplete.add([&] { ++completions; });
    EXPECT_EQ(p.steps(), "0/3");
    p.stepDone();
    p.stepDone();
    EXPECT_FALSE(p.complete());
    EXPECT_EQ(completions, 0) << "not before the last step";
    p.stepDone();
    EXPECT_TRUE(p.complete());
    EXPECT_EQ(completions, 1);
    p.stepDone();
    EXPECT_EQ(p.steps(), "3/3") << "a step reported after the end counts for nothing";
    EXPECT_EQ(completions, 1);
}

TEST_F(MissionProgressTest, AMissionWithoutStepsIsNeverComplete) {
    MissionProgress& p = progress(0);
    // With a total of 0 the step is not counted, so 0 of 0 does not pass for a finished mission.
    p.stepDone();
    EXPECT_FALSE(p.complete());
    EXPECT_EQ(p.steps(), "0/0");
}

} // namespace
} // namespace hh::test
