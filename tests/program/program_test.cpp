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
        ScriptCase{"UnknownStep", "\n# nothing yet\njump\n", 1, "steps.txt:3: jump: unknown step"},
        // Every line is checked before the first step is played, and a fault names its line.
        ScriptCase{"BareClick", "expect-scene 1\nclick   \n", 1, "steps.txt:2: click: click needs the path or label"},
        ScriptCase{"WaitBeyondTheRunsLimit", "wait 1e9\n", 1, "steps.txt:1: wait 1e9: longer than the run's time limit of 600 s"},
        ScriptCase{"WaitNotANumber", "wait 1e400\n", 1, "steps.txt:1: wait 1e400: wait needs a number"},
        ScriptCase{"WaitNotDecimal", "wait 0x10\n", 1, "steps.txt:1: wait 0x10: wait needs a number"},
        ScriptCase{"SceneNotANumber", "expect-scene abc\n", 1, "steps.txt:1: expect-scene abc: expect-scene needs"},
        ScriptCase{"SceneWithTrailingWords", "expect-scene 1 2\n", 1, "steps.txt:1: expect-scene 1 2"},
        ScriptCase{"ExpectPrefWithoutValue", "expect-pref Cash\n", 1, "steps.txt:1: expect-pref Cash: expect-pref needs a key and a value"},
        ScriptCase{"ByteOrderMark", "\xEF\xBB\xBF" "expect-scene 1\n", 0, nullptr},
        ScriptCase{"NotUtf8", "click \xff\xfe\n", 1, "steps.txt:1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramTest, AMissingScriptIsAUsageError) {
    const auto r = runProgram({"--headless", "--script", "/nonexistent/steps.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("/nonexistent/steps.txt"), std::string::npos);
}

TEST(ProgramTest, ExpectPrefTakesAQuotedKeyWithBlanks) {
    TempDir dir;
    const std::string d = dir.path().string();
    ASSERT_EQ(runProgram({"--data-dir", d, "prefs", "set", "Vehicle 2", "--int", "1"}).status, 0);
    const std::string file = (dir.path() / "steps.txt").string();
    std::ofstream(file) << "expect-pref \"Vehicle 2\" 1\nexpect-pref \"Vehicle 2\" 0\n";
    const auto r = runProgram({"--headless", "--level", "6", "--script", file, "--data-dir", d});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("steps.txt:2: expect-pref \"Vehicle 2\" 0: the save holds 1"), std::string::npos) << r.err;
}

TEST(ProgramTest, ADeeplyNestedRemoteConfigurationIsIgnoredWithALogLine) {
    TempDir dir;
    const std::string deep(100000, '[');
    std::ofstream(dir.path() / "remote-config.json")
        << "{\"PriceMultiple\": " << deep << std::string(deep.size(), ']') << "}";
    const auto r = runProgram({"--headless", "--seconds", "2", "--data-dir", dir.path().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream log(dir.path() / "heavyhaul.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("remote-config.json is not valid JSON"), std::string::npos) << text;
    EXPECT_NE(text.find("nested deeper than"), std::string::npos) << text;
}

TEST(ProgramTest, AFolderIsNoScript) {
    TempDir dir;
    const auto r = runProgram({"--headless", "--script", dir.path().string(), "--data-dir", dir.path().string()});
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
}

TEST(ProgramTest, AFaultyLineStopsTheScriptBeforeItsFirstStep) {
    TempDir dir;
    const std::string file = (dir.path() / "steps.txt").string();
    std::ofstream(file) << "click HUD/PauseButton\nclick Resume\nwait soon\n";
    const auto r = runProgram({"--headless", "--level", "6", "--script", file, "--data-dir", dir.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("steps.txt:3: wait soon"), std::string::npos) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["steps"], 0) << r.out;
}

TEST(ProgramTest, TextThatIsNotUtf8IsPrintedWithReplacements) {
    TempDir dir;
    const std::string file = (dir.path() / "steps\xff.txt").string();
    std::ofstream(file) << "expect-text HUD/Nothing \xc3\x28\n";
    const auto r = runProgram({"--headless", "--level", "6", "--script", file, "--data-dir", dir.path().string()});
    EXPECT_EQ(r.status, 1) << r.err;
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["script"], (dir.path() / "steps\xEF\xBF\xBD.txt").string());
    EXPECT_NE(summary["failed_step"].get<std::string>().find("HUD/Nothing \xEF\xBF\xBD("), std::string::npos) << r.out;

    // A string stored in the save is listed the same way.
    ASSERT_EQ(runProgram({"--data-dir", dir.path().string(), "prefs", "set", "Name", "--string", "bus\xff"}).status, 0);
    const auto list = runProgram({"--data-dir", dir.path().string(), "prefs", "list"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(nlohmann::json::parse(list.out)["Name"]["value"], "bus\xEF\xBF\xBD");
}

} // namespace
} // namespace hh::test
