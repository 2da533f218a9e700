// The `prefs` command on damaged saves and bad values, and two copies of the program on one data folder.
#include "fixtures/engine_fixture.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"
#include "prefs/save_files.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>

namespace hh::test {
namespace {

namespace fs = std::filesystem;

// Runs the built program as a separate process on a temporary data folder and checks its exit
// status, its output and the files it leaves. DamagedFile rows feed a test in which list, get and
// set must refuse a damaged save without touching it until repair is called. The other tests cover
// bad values, a missing save and a folder owned by another copy, for which a store opened in the
// test process or a second running program plays the other side.
struct DamagedFile {
    const char* name;
    std::function<void(const fs::path&)> make;
};

const DamagedFile kDamaged[] = {
    {"NotADatabase", [](const fs::path& f) { std::ofstream(f) << "this is not a database, just some text of a file"; }},
    {"NoPrimaryKey",
     [](const fs::path& f) {
         rawExec(f, "CREATE TABLE prefs(key TEXT NOT NULL, type INTEGER NOT NULL, value);"
                    "INSERT INTO prefs VALUES('Cash', 0, 7000);");
     }},
};

class DamagedSaveCommandTest : public ::testing::TestWithParam<DamagedFile> {
protected:
    TempDir dir;
    fs::path file() const { return dir.path() / "prefs.db"; }
    std::string d() const { return dir.path().string(); }
};

TEST_P(DamagedSaveCommandTest, InspectingReportsTheDamageAndLeavesTheFileUntilRepair) {
    GetParam().make(file());
    ASSERT_FALSE(HasFailure());
    // Covers the whole folder, so a stray new file counts as a change just as an altered save
    // does.
    const auto before = snapshot(dir.path());
    // The set command is among them because it too must refuse the file rather than repair it on
    // the way.
    const std::vector<std::vector<std::string>> commands{
        {"prefs", "list"}, {"prefs", "get", "Cash"}, {"prefs", "set", "Cash", "--int", "5"}};
    for (const auto& command : commands) {
        // The folder option comes before the command and its own arguments.
        std::vector<std::string> args{"--data-dir", d()};
        args.insert(args.end(), command.begin(), command.end());
        const auto r = runProgram(args);
        EXPECT_EQ(r.status, 1) << command[1];
        EXPECT_NE(r.err.find(file().string() + " is damaged"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("prefs repair"), std::string::npos) << r.err;
        // The complaint goes to the error stream alone, so a script reading the output gets no
        // half result.
        EXPECT_EQ(r.out, "") << command[1];
        EXPECT_EQ(snapshot(dir.path()), before) << "`prefs " << command[1] << "` changed the save";
    }

    const auto repair = runProgram({"--data-dir", d(), "prefs", "repair"});
    EXPECT_EQ(repair.status, 0) << repair.err;
    EXPECT_NE(repair.out.find("moved the damaged " + file().string() + " to "), std::string::npos) << repair.out;
    const auto list = runProgram({"--data-dir", d(), "prefs", "list"});
    EXPECT_EQ(list.status, 0) << list.err;
    // Repair can be repeated: the second run finds the fresh store and has nothing to move.
    const auto again = runProgram({"--data-dir", d(), "prefs", "repair"});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("is sound; nothing to repair"), std::string::npos) << again.out;
}

INSTANTIATE_TEST_SUITE_P(Save, DamagedSaveCommandTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsCommandTest, RepairKeepsTheValuesThatCanBeRead) {
    TempDir dir;
    rawExec(dir.path() / "prefs.db", "CREATE TABLE prefs(key TEXT NOT NULL, type INTEGER NOT NULL, value);"
                                     "INSERT INTO prefs VALUES('Cash', 0, 7000), ('InfiniteDriveLocation', 2, 'Snow');");
    ASSERT_EQ(runProgram({"--data-dir", dir.path().string(), "prefs", "repair"}).status, 0);
    const auto list = runProgram({"--data-dir", dir.path().string(), "prefs", "list"});
    ASSERT_EQ(list.status, 0) << list.err;
    // Both sides are parsed, so spacing and the order of keys in the output don't matter.
    EXPECT_EQ(nlohmann::json::parse(list.out),
              nlohmann::json::parse(R"({"Cash":{"type":"int","value":7000},"InfiniteDriveLocation":{"type":"string","value":"Snow"}})"));
}

TEST(PrefsCommandTest, InspectingAMissingSaveCreatesNothing) {
    TempDir dir;
    const auto list = runProgram({"--data-dir", dir.path().string(), "prefs", "list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "{}\n");
    // An empty folder shows that not even a helper file was made beside the missing save.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(PrefsCommandTest, AFloatThatIsNotFiniteIsRefusedWithStatusTwo) {
    TempDir dir;
    // 1e39 fits a double but exceeds the largest float, about 3.4028e38, and 1e400 is too large
    // even for a double. Both must be refused like the spelled-out forms.
    for (const char* bad : {"nan", "NaN", "inf", "-inf", "infinity", "1e39", "-1e39", "1e400"}) {
        const auto r = runProgram({"--data-dir", dir.path().string(), "prefs", "set", "Cash", "--float", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--float"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.db")) << "nothing was stored";
    // 3.4e38 lies just below the largest float, so the limit must not refuse it.
    EXPECT_EQ(runProgram({"--data-dir", dir.path().string(), "prefs", "set", "PriceMultiple", "--float", "3.4e38"}).status, 0);
}

TEST(PrefsCommandTest, SetIsRefusedWhileTheGameOwnsTheFolder) {
    TempDir dir;
    // The store in this process owns the folder while the program runs as a second copy.
    Engine engine;
    auto& game = engine.addSystem<PreferenceStore>(engine.log());
    ASSERT_TRUE(game.open(dir.path() / "prefs.db"));
    game.setInt("Cash", 500);
    // No frame runs here, so the write has to be committed by hand before the other process can
    // see it.
    game.commit();
    const auto set = runProgram({"--data-dir", dir.path().string(), "prefs", "set", "Cash", "--int", "9"});
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find("another copy of the game is using"), std::string::npos) << set.err;
    // The 500 also shows that the refused 9 was not stored.
    EXPECT_EQ(runProgram({"--data-dir", dir.path().string(), "prefs", "get", "Cash"}).out, "500\n")
        << "inspecting works while the game runs";
}

TEST(PrefsCommandTest, TheMenuSaysSoWhenProgressWillNotBeSaved) {
    TempDir dir;
    // True only if the notice is both shown and carries the expected label; a tree without the
    // notice gives false.
    auto noticeShown = [&] {
        const auto r = runProgram({"ui-tree", "--scene", "0", "--data-dir", dir.path().string()});
        EXPECT_EQ(r.status, 0) << r.err;
        for (const auto& w : nlohmann::json::parse(r.out)) {
            if (w["path"] == "PlayScreen/SaveNotice") return w["shown"].get<bool>() && w["label"] == "Progress will not be saved";
        }
        return false;
    };
    // Has to come before the second store opens, while the folder is still free.
    EXPECT_FALSE(noticeShown()) << "a save that works shows no notice";
    Engine engine;
    auto& other = engine.addSystem<PreferenceStore>(engine.log());
    ASSERT_TRUE(other.open(dir.path() / "prefs.db")); // another copy owns the folder
    EXPECT_TRUE(noticeShown());
}

// Two copies of the game, each clearing a level 60 times in a row on one data folder. A copy that finds the
// folder in use says so and saves nothing; every clear of a copy that owned the folder is in the save.
TEST(PrefsCommandTest, TwoCopiesOfTheGameLoseNoClearThatWasSaved) {
    TempDir dir;
    constexpr int kRounds = 60;
    struct Tally {
        int saved = 0, refused = 0;
        std::vector<std::string> faults;
    };
    Tally tallies[2];
    // Each round is a whole run of the program. A round that fails or doesn't clear the level is
    // kept as a fault and counts as neither saved nor refused.
    auto play = [&](Tally& t) {
        for (int round = 0; round < kRounds; ++round) {
            const auto r = runProgram({"--headless", "--level", "0", "--autoplay", "--data-dir", dir.path().string()});
            if (r.status != 0 || r.out.find("\"result\":\"cleared\"") == std::string::npos) {
                t.faults.push_back(r.out + r.err);
                continue;
            }
            // A refused copy still plays and clears the level, so the message on the error stream
            // is the only sign that nothing was stored.
            if (r.err.find("another copy of the game is using") != std::string::npos) ++t.refused;
            else ++t.saved;
        }
    };
    // Each thread fills its own tally, so no lock is needed; the tallies are read only after both
    // joins.
    std::thread first(play, std::ref(tallies[0]));
    std::thread second(play, std::ref(tallies[1]));
    first.join();
    second.join();
    for (const auto& t : tallies) EXPECT_TRUE(t.faults.empty()) << t.faults.front();
    const int saved = tallies[0].saved + tallies[1].saved;
    // Holds only if no round ended as a fault: 2 times 60 gives 120 rounds.
    EXPECT_EQ(saved + tallies[0].refused + tallies[1].refused, 2 * kRounds);
    const auto score = runProgram({"--data-dir", dir.path().string(), "prefs", "get", "Score"});
    // Each saved clear adds 2000, so 70 saved runs must give 140000. A lower score would mean that
    // one copy had overwritten the other's clear.
    EXPECT_EQ(score.out, std::to_string(2000 * saved) + "\n")
        << saved << " runs saved, " << tallies[0].refused + tallies[1].refused << " were refused";
    // If every run were refused, the sum above would prove nothing about lost clears.
    EXPECT_GT(saved, 0);
}

} // namespace
} // namespace hh::test
