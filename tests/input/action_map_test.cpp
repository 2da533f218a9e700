// The action table: what it binds by default, how a rebinding takes a key from another action, and
// how a stored table that was damaged is read.
#include "fixtures/engine_fixture.h"
#include "platform/core/input.h"
#include "platform/input/action_map.h"

namespace hh::test {
namespace {

// Checks the default bindings pair by pair, then rebinds single inputs, then reads stored tables
// with one damaged entry each. Actions that are live together may share no input of any kind,
// while the main key has to differ between all actions. The later tests start every case from a
// fresh map, so a case sees the defaults and not the result of the case before it.
TEST(ActionMap, EveryActionHasItsDefaultKeyAndNoKeyWorksTwoActionsLiveTogether) {
    ActionMap map;
    for (const ActionBinding& b : map.bindings()) {
        EXPECT_FALSE(b.key.empty()) << b.action;
        for (const ActionBinding& other : map.bindings()) {
            // Comparing addresses skips the action itself, which works only while both loops walk
            // the same stored bindings.
            if (&other == &b || !liveTogether(b, other)) continue;
            for (const std::string& k : map.inputsOf(b.action)) {
                const auto theirs = map.inputsOf(other.action);
                EXPECT_EQ(std::count(theirs.begin(), theirs.end(), k), 0) << k << " is bound to " << b.action << " and " << other.action;
            }
        }
        // Keys stay apart even between missions: a player learns one key for one thing.
        for (const ActionBinding& other : map.bindings()) {
            if (&other != &b) {
                EXPECT_NE(b.key, other.key) << b.action << " and " << other.action;
            }
        }
    }
    for (const char* action : {"steer_left", "steer_right", "gas", "brake", "handbrake", "shift_up", "shift_down", "horn",
                               "lights", "indicator_left", "indicator_right", "hazard", "engine", "pause", "camera"})
        EXPECT_NE(map.find(action), nullptr) << action;
}

// Each case rebinds one action, then presses that input alone and asks who responds. An input that
// was free, or that the action already had, such as W for gas, reports no conflict.
TEST(ActionMap, ARebindingTakesTheKeyFromWhicheverActionHadIt) {
    struct Case {
        const char* action;
        const char* input;
        const char* takenFrom;
    };
    // A mission's pad button is taken from the same mission's other action, not from another mission's.
    const Case cases[] = {{"gas", "G", nullptr},           {"gas", "H", "horn"},
                          {"brake", "Up", "gas"},          {"horn", "PadA", "handbrake"},
                          {"gas", "W", nullptr},           {"ramp_raise", "PadPaddle1", "ramp_lower"},
                          {"horn", "PadPaddle4", "jib_right"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " <- " + c.input);
        ActionMap map;
        const auto conflict = map.rebind(c.action, c.input);
        // Stops the test on a mismatch, so inside the branch below c.takenFrom is not null.
        ASSERT_EQ(conflict.has_value(), c.takenFrom != nullptr);
        if (conflict) {
            EXPECT_EQ(conflict->takenFrom, c.takenFrom);
        }
        Input in;
        in.setKey(c.input, true);
        EXPECT_TRUE(map.held(in, c.action));
        if (c.takenFrom) {
            EXPECT_FALSE(map.held(in, c.takenFrom));
        }
    }
}

TEST(ActionMap, AStoredTableKeepsEveryGoodEntryAndNamesEachBrokenOne) {
    ActionMap map;
    map.rebind("gas", "G");
    const std::string stored = map.serialize();
    struct Case {
        std::string text;
        size_t problems;
        const char* gasKey;
    };
    // An entry is an action, an equals sign and three fields parted by commas. A refused entry
    // leaves the default, W for gas, and the others are still read: the unknown action warp costs
    // one problem, yet gas becomes G. PadA is a valid input elsewhere, but not in the first field.
    const Case cases[] = {{stored, 0, "G"},
                          {"gas=G,Up,;warp=X,,", 1, "G"},
                          {"gas=G;brake=S,Down,", 1, "W"},
                          {"gas=Pad A,,", 1, "W"},
                          {"gas", 1, "W"},
                          {"gas=PadA,,", 1, "W"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ActionMap read;
        std::vector<std::string> problems;
        read.parse(c.text, &problems);
        EXPECT_EQ(problems.size(), c.problems);
        EXPECT_EQ(read.find("gas")->key, c.gasKey);
        EXPECT_EQ(read.find("brake")->key, "S");
    }
}

} // namespace
} // namespace hh::test
