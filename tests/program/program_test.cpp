// The program as a user runs it: help, bad flags, a headless run and the save-data commands.
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

#include <gtest/gtest.h>
#include <fstream>
#include <nlohmann/json.hpp>

namespace hh::test {
namespace {

int lineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(ProgramTest, HelpListsTheOptions) {
    const auto r = runProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* opt : {"--headless", "--seconds", "--scene", "--seed", "--data-dir", "prefs"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

TEST(ProgramTest, BadFlagsExitWithStatusTwoAndOneLineNamingThem) {
    TempDir dir;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--bogus"}, "--bogus"},
        {{"--headless", "--seconds", "abc"}, "--seconds"},
        {{"--headless", "--seconds", "-3"}, "--seconds"},
        {{"--headless", "--seconds", "1", "--scene", "x"}, "--scene"},
        {{"--headless", "--seconds", "1", "--scene", "4"}, "--scene"},
        {{"--headless", "--seconds", "1", "--seed", "-1"}, "--seed"},
        {{"--headless"}, "--seconds"},
        {{"--data-dir", dir.path().string(), "prefs", "set", "Cash"}, "--int"},
    };
    for (const auto& [args, named] : cases) {
        const auto r = runProgram(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
    }
}

TEST(ProgramTest, HeadlessRunPrintsOneJsonLine) {
    TempDir dir;
    const auto r = runProgram({"--headless", "--seconds", "3", "--scene", "0", "--seed", "5", "--data-dir",
                               dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(lineCount(r.out), 1);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["frames"].get<int>(), 180);
    EXPECT_NEAR(j["game_seconds"].get<double>(), 3.0, 1e-6);
    ASSERT_TRUE(j["scenes_loaded"].is_array());
    EXPECT_EQ(j["scenes_loaded"][0].get<int>(), 0);
}

TEST(ProgramTest, ALevelStartedFromTheCommandLineOnAFreshSaveLeavesTheSoundSettingsUnwritten) {
    TempDir dir;
    const std::string d = dir.path().string();
    ASSERT_EQ(runProgram({"--headless", "--level", "6", "--seconds", "2", "--data-dir", d}).status, 0);
    const auto list = runProgram({"--data-dir", d, "prefs", "list"});
    ASSERT_EQ(list.status, 0);
    const auto j = nlohmann::json::parse(list.out);
    EXPECT_TRUE(j.contains("SelectedLevel")) << "the level was played on this save";
    EXPECT_FALSE(j.contains("Sound")) << list.out;
    EXPECT_FALSE(j.contains("Music")) << list.out;
}

TEST(ProgramTest, PrefsCommandsInspectAndRepairASave) {
    TempDir dir;
    const std::string d = dir.path().string();
    EXPECT_EQ(runProgram({"--data-dir", d, "prefs", "set", "Cash", "--int", "7000"}).status, 0);
    EXPECT_EQ(runProgram({"--data-dir", d, "prefs", "set", "PriceMultiple", "--float", "1.5"}).status, 0);
    EXPECT_EQ(runProgram({"--data-dir", d, "prefs", "set", "InfiniteDriveLocation", "--string", "Snow"}).status, 0);
    const auto get = runProgram({"--data-dir", d, "prefs", "get", "Cash"});
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.out, "7000\n");
    EXPECT_EQ(runProgram({"--data-dir", d, "prefs", "get", "InfiniteDriveLocation"}).out, "Snow\n");
    const auto list = runProgram({"--data-dir", d, "prefs", "list"});
    ASSERT_EQ(list.status, 0);
    const auto j = nlohmann::json::parse(list.out);
    EXPECT_EQ(j["Cash"]["type"], "int");
    EXPECT_EQ(j["Cash"]["value"], 7000);
    EXPECT_EQ(j["PriceMultiple"]["type"], "float");
    EXPECT_DOUBLE_EQ(j["PriceMultiple"]["value"].get<double>(), 1.5);
    EXPECT_EQ(j["InfiniteDriveLocation"]["value"], "Snow");
    const auto missing = runProgram({"--data-dir", d, "prefs", "get", "Nothing"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Nothing"), std::string::npos);
}

TEST(ProgramTest, SaveDataFollowsXdgDataHome) {
    TempDir dir;
    const std::vector<std::string> env{"XDG_DATA_HOME=" + dir.path().string()};
    EXPECT_EQ(runProgram({"prefs", "set", "Cash", "--int", "12"}, env).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "heavyhaul" / "prefs.db"));
    EXPECT_EQ(runProgram({"prefs", "get", "Cash"}, env).out, "12\n");
}

TEST(ProgramTest, UiTreeListsTheHeadsUpControls) {
    TempDir dir;
    const auto r = runProgram({"ui-tree", "--scene", "1", "--data-dir", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto tree = nlohmann::json::parse(r.out);
    bool pauseShown = false;
    for (const auto& w : tree)
        if (w["path"] == "HUD/PauseButton") pauseShown = w["shown"].get<bool>() && w["pressable"].get<bool>();
    EXPECT_TRUE(pauseShown) << r.out;
}

struct ScriptCase {
    const char* name;
    const char* script;
    int status;
    const char* failedAt; // what stderr names when the script fails
};

class ProgramScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ProgramScriptTest, PlaysTheStepsAndReportsTheFirstFailure) {
    const ScriptCase& c = GetParam();
    TempDir dir;
    const std::string file = (dir.path() / "steps.txt").string();
    std::ofstream(file) << c.script;
    const auto r = runProgram({"--headless", "--level", "6", "--script", file, "--data-dir", dir.path().string()});
    EXPECT_EQ(r.status, c.status) << r.err;
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["result"], c.status == 0 ? "passed" : "failed");
    if (c.failedAt) {
        EXPECT_NE(r.err.find(c.failedAt), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ProgramScriptTest,
    ::testing::Values(
        // Pausing stops game time; the dialogue still answers, and the bot then clears the route.
        ScriptCase{"PauseResumeAndClear",
                   "# a career route\nclick HUD/PauseButton\n"
                   "expect-text Dialogues/PauseDialogue/Box/Title PAUSED\nclick Resume\nautoplay\n"
                   "expect-pref Cash 2000\nexpect-pref Level_7_Unlocked 1\nclick Next\nwait 1\n"
                   "expect-pref SelectedLevel 7\nexpect-scene 1\n",
                   0, nullptr},
        ScriptCase{"MissingControl", "click HUD/PauseButton\nclick Nowhere\n", 1, "steps.txt:2: click Nowhere"},
        ScriptCase{"WrongText", "expect-text Dialogues/PauseDialogue/Box/Title RUNNING\n", 1, "it shows 'PAUSED'"},
        ScriptCase{"UnknownStep", "\n# nothing yet\njump\n", 1, "steps.txt:3: jump: unknown step"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramTest, AMissingScriptIsAUsageError) {
    const auto r = runProgram({"--headless", "--script", "/nonexistent/steps.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/nonexistent/steps.txt"), std::string::npos);
}

} // namespace
} // namespace hh::test
