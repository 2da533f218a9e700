// Whether the edges are still smoothed after drawing, as the frame time goes: a frame that takes
// `base` seconds without the smoothing and `base + cost` with it.
#include "platform/render/frame_budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hh::test {
namespace {

constexpr float kBudget = 1.0f / 60.0f;
constexpr float kCost = 0.006f;

struct Phase {
    int frames;
    float base;    // the frame without the smoothing
    float hitch;   // every 4th frame takes this long instead, when above 0 (a scene loading)
    bool allowed;  // whether the smoothing is on after the phase
};

struct Case {
    std::string name;
    float budget;
    std::vector<Phase> phases;
};

class FrameBudgetTest : public testing::TestWithParam<Case> {};

TEST_P(FrameBudgetTest, SmoothingIsOnOnlyWhileTheFrameHasRoomForIt) {
    FrameBudget budget;
    budget.setBudget(GetParam().budget);
    for (std::size_t p = 0; p < GetParam().phases.size(); ++p) {
        const Phase& phase = GetParam().phases[p];
        for (int i = 0; i < phase.frames; ++i) {
            const bool smoothing = budget.allows();
            const float t = phase.hitch > 0.0f && i % 4 == 0 ? phase.hitch : phase.base;
            budget.record(t + (smoothing ? kCost : 0.0f), smoothing);
        }
        EXPECT_EQ(budget.allows(), phase.allowed) << "after phase " << p;
    }
}

constexpr int kWindow = FrameBudget::kWindow;

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameBudgetTest,
    testing::Values(
        Case{"FastFramesKeepIt", kBudget, {{300, 0.008f, 0.0f, true}}},
        Case{"FramesJustInsideTheBudgetWithItKeepIt", kBudget, {{300, kBudget - kCost - 0.0002f, 0.0f, true}}},
        // Held back only once a whole window of frames was over, not at the first slow frame.
        Case{"FramesOverTheBudgetWithItLoseItAfterAWholeWindow",
             kBudget,
             {{kWindow - 1, kBudget - kCost + 0.0005f, 0.0f, true}, {1, kBudget - kCost + 0.0005f, 0.0f, false}}},
        Case{"HitchesInAFastRunDoNotLoseIt", kBudget, {{300, 0.008f, 0.1f, true}}},
        // Back on only when the frame would stay well inside the budget with it, so it does not
        // flicker on and off around the limit.
        Case{"FramesThatWouldOnlyJustFitAgainStayWithout",
             kBudget,
             {{2 * kWindow, 0.011f, 0.0f, false}, {3 * kWindow, kBudget - kCost - 0.0005f, 0.0f, false}}},
        Case{"FramesWithRoomToSpareGetItBack",
             kBudget,
             {{2 * kWindow, 0.011f, 0.0f, false}, {3 * kWindow, 0.006f, 0.0f, true}}},
        Case{"WithoutABudgetItIsAlwaysOn", 0.0f, {{300, 0.05f, 0.0f, true}}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
} // namespace hh::test
