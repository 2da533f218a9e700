// The program as a user runs it: help, bad flags, a headless run and the save-data commands.
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"
#include "scenes/content.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hh::test {
namespace {

// Counts newline characters, so "a\nb" gives 1 and an unterminated line gives 0. An expected count
// of 1 therefore also requires the line to be ended.
int lineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(ProgramTest, HelpListsTheOptions) {
    const auto r = runProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    // These are plain substring searches over the whole help text; neither order nor layout
    // matters.
    for (const char* opt : {"--headless", "--seconds", "--scene", "--seed", "--data-dir", "prefs"})
        EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

TEST(ProgramTest, BadFlagsExitWithStatusTwoAndOneLineNamingThem) {
    TempDir dir;
    // Each pair holds the arguments and the text standard error must contain. That text is not
    // always a flag that was passed: a bare `--headless` must name the missing `--seconds`, and
    // `--headless --infinite` the missing `--autoplay`.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--bogus"}, "--bogus"},
        {{"--headless", "--seconds", "abc"}, "--seconds"},
        {{"--headless", "--seconds", "-3"}, "--seconds"},
        {{"--headless", "--seconds", "1", "--scene", "x"}, "--scene"},
        {{"--headless", "--seconds", "1", "--scene", "4"}, "--scene"},
        // A bot run of a scene the bot has no run of, or of no scene at all, is not played as level 0.
        {{"--headless", "--scene", "9", "--autoplay"}, "--scene 9"},
        {{"--headless", "--scene", "3", "--autoplay"}, "--scene 3"},
        {{"--headless", "--scene", "6", "--autoplay", "--level", "2"}, "--level"},
        {{"--headless", "--seconds", "1", "--seed", "-1"}, "--seed"},
        {{"--headless"}, "--seconds"},
        {{"--headless", "--seconds", "1", "--ads", "sometimes"}, "--ads"},
        {{"--data-dir", dir.path().string(), "prefs", "set", "Cash"}, "--int"},
        // The infinite drive's environment is one of the four, and only the infinite drive has one.
        {{"--headless", "--infinite", "--location", "Moon", "--autoplay"}, "--location"},
        {{"--headless", "--infinite", "--location", "desert", "--autoplay"}, "Desert, Forest, City or Snow"},
        {{"--headless", "--location", "City", "--autoplay"}, "--location"},
        {{"--headless", "--infinite", "--level", "2", "--autoplay"}, "--infinite"},
        {{"--headless", "--infinite"}, "--autoplay"},
    };
    for (const auto& [args, named] : cases) {
        const auto r = runProgram(args);
        EXPECT_EQ(r.status, 2) << args.back();
        // Exactly one line, so a usage error may not print the whole help text along with the
        // message.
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
    // 3 seconds at 60 frames per second make 180 frames. The game time is compared with a small
    // tolerance because it is a floating-point value.
    EXPECT_EQ(j["frames"].get<int>(), 180);
    EXPECT_NEAR(j["game_seconds"].get<double>(), 3.0, 1e-6);
    ASSERT_TRUE(j["scenes_loaded"].is_array());
    EXPECT_EQ(j["scenes_loaded"][0].get<int>(), 0);
}

TEST(ProgramTest, AFreeRoamAutoplayRunsOutOfTimeAndPaysNothing) {
    // The default seed, and one whose wander goes through the town's central junction.
    for (const std::vector<std::string>& seed : {std::vector<std::string>{}, std::vector<std::string>{"--seed", "5"}}) {
        SCOPED_TRACE(seed.empty() ? "default seed" : "seed " + seed.back());
        TempDir dir;
        const std::string d = dir.path().string();
        // Starting from 700 rather than an empty save makes a payout visible: both the run's
        // summary and the stored value must still say 700 afterwards.
        ASSERT_EQ(runProgram({"--data-dir", d, "prefs", "set", "Cash", "--int", "700"}).status, 0);
        std::vector<std::string> args{"--headless", "--free-roam", "--autoplay", "--max-seconds", "300", "--data-dir", d};
        args.insert(args.end(), seed.begin(), seed.end());
        const auto r = runProgram(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["result"], "timeout") << r.out;
        EXPECT_EQ(j["cash"], 700);
        EXPECT_EQ(runProgram({"--data-dir", d, "prefs", "get", "Cash"}).out, "700\n");
        // `prefs get` exits with 1 for a key that is not stored, so the status alone shows that
        // the next level was not unlocked.
        EXPECT_EQ(runProgram({"--data-dir", d, "prefs", "get", "Level_1_Unlocked"}).status, 1) << "nothing unlocked";
    }
}

TEST(ProgramTest, ALevelStartedFromTheCommandLineOnAFreshSaveLeavesTheSoundSettingsUnwritten) {
    TempDir dir;
    const std::string d = dir.path().string();
    ASSERT_EQ(runProgram({"--headless", "--level", "6", "--seconds", "2", "--data-dir", d}).status, 0);
    const auto list = runProgram({"--data-dir", d, "prefs", "list"});
    ASSERT_EQ(list.status, 0);
    const auto j = nlohmann::json::parse(list.out);
    // Proves that the run wrote to this very save. Without it, the two checks below would also
    // pass if the level had never touched the folder.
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
    // The listing is one JSON object keyed by preference name, each entry carrying a type and a
    // value, so the types given to `set` can be checked as well as the values.
    const auto list = runProgram({"--data-dir", d, "prefs", "list"});
    ASSERT_EQ(list.status, 0);
    const auto j = nlohmann::json::parse(list.out);
    EXPECT_EQ(j["Cash"]["type"], "int");
    EXPECT_EQ(j["Cash"]["value"], 7000);
    EXPECT_EQ(j["PriceMultiple"]["type"], "float");
    // 1.5 has an exact binary form, so it survives storage in single or double precision
    // unchanged.
    EXPECT_DOUBLE_EQ(j["PriceMultiple"]["value"].get<double>(), 1.5);
    EXPECT_EQ(j["InfiniteDriveLocation"]["value"], "Snow");
    const auto missing = runProgram({"--data-dir", d, "prefs", "get", "Nothing"});
    // A missing key exits with 1, unlike the 2 of a usage error, so a calling shell script can
    // tell the two apart.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Nothing"), std::string::npos);
}

TEST(ProgramTest, SaveDataFollowsXdgDataHome) {
    TempDir dir;
    // No `--data-dir` is passed in this test, so the folder has to come from this variable, with
    // `heavyhaul` added below it.
    const std::vector<std::string> env{"XDG_DATA_HOME=" + dir.path().string()};
    EXPECT_EQ(runProgram({"prefs", "set", "Cash", "--int", "12"}, env).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "heavyhaul" / "prefs.db"));
    EXPECT_EQ(runProgram({"prefs", "get", "Cash"}, env).out, "12\n");
}

// A file that cannot be opened gives an empty string, not a failure. Keep that in mind when
// checking that some text is absent.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ProgramTest, TheLogKeepsWhatHappenedToTheSaveAndASecondCopyAddsToTheOwnersLog) {
    TempDir dir;
    const std::string data = dir.path().string();
    // Plain text in place of a database makes the program set the file aside on opening, which is
    // the event the log has to record.
    std::ofstream(dir.path() / "prefs.db") << "this is not a database";
    ASSERT_EQ(runProgram({"--headless", "--seconds", "0.1", "--data-dir", data}).status, 0);
    // The save was moved aside while it opened, before the log file was open: the line is in the file all the same.
    EXPECT_NE(readFile(dir.path() / "heavyhaul.log").find("moved it to"), std::string::npos);

    // The folder's owner holds its lock; a second copy started meanwhile must not wipe the owner's log.
    std::ofstream(dir.path() / "heavyhaul.log", std::ios::app) << "the owner's line\n";
    // O_CLOEXEC keeps the lock tied to this process. A descriptor inherited by a started program
    // would share the same flock, and the lock could then outlive the close below.
    const int owner = ::open((dir.path() / "prefs.db.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(owner, 0);
    // LOCK_NB makes the call fail at once if the lock is taken, where a plain LOCK_EX would leave
    // the test hanging.
    ASSERT_EQ(::flock(owner, LOCK_EX | LOCK_NB), 0);
    // Status 0 is part of the check: a second copy still runs while the folder belongs to someone
    // else.
    ASSERT_EQ(runProgram({"--headless", "--seconds", "0.1", "--data-dir", data}).status, 0);
    ::close(owner);
    // Both lines must be in the file, the owner's and the second copy's own notice, which shows
    // that the second copy appended instead of starting the log anew.
    const std::string log = readFile(dir.path() / "heavyhaul.log");
    EXPECT_NE(log.find("the owner's line"), std::string::npos);
    EXPECT_NE(log.find("another copy of the game is using"), std::string::npos);

    // Once the folder is free again, a run's log is its own.
    ASSERT_EQ(runProgram({"--headless", "--seconds", "0.1", "--data-dir", data}).status, 0);
    // With the lock free, the run owns the folder and starts a new log, so the earlier line has to
    // be gone.
    EXPECT_EQ(readFile(dir.path() / "heavyhaul.log").find("the owner's line"), std::string::npos);
}

TEST(ProgramTest, UiTreeListsTheHeadsUpControls) {
    TempDir dir;
    const auto r = runProgram({"ui-tree", "--scene", "1", "--data-dir", dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto tree = nlohmann::json::parse(r.out);
    // Starts as false so that a tree without the button fails too, not only one where the button
    // is hidden or cannot be pressed.
    bool pauseShown = false;
    for (const auto& w : tree)
        if (w["path"] == "HUD/PauseButton") pauseShown = w["shown"].get<bool>() && w["pressable"].get<bool>();
    EXPECT_TRUE(pauseShown) << r.out;
}

TEST(ProgramTest, ListingTheInterfaceLeavesThePlayersSaveDataAsTheyWere) {
    TempDir home;
    const std::vector<std::string> env{"XDG_DATA_HOME=" + home.path().string()};
    const auto folder = home.path() / "heavyhaul";
    // No save yet: listing the menu creates none.
    for (const char* scene : {"0", "1"}) {
        const auto r = runProgram({"ui-tree", "--scene", scene}, env);
        ASSERT_EQ(r.status, 0) << r.err;
        // An empty listing would leave no save behind either, so the tree must hold something
        // before the missing files below mean anything.
        EXPECT_FALSE(nlohmann::json::parse(r.out).empty()) << scene;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.db"));
    EXPECT_FALSE(std::filesystem::exists(folder / "analytics.jsonl"));

    // A player's save before the menu ever ran: its first-run grant and settings stay unused.
    ASSERT_EQ(runProgram({"prefs", "set", "Cash", "--int", "300"}, env).status, 0);
    // The whole listing is kept as text and compared at the end, so an added key, a removed key or
    // a changed value is caught without naming it.
    const std::string before = runProgram({"prefs", "list"}, env).out;
    for (const char* scene : {"0", "1"}) {
        const auto r = runProgram({"ui-tree", "--scene", scene}, env);
        ASSERT_EQ(r.status, 0) << r.err;
        bool play = false;
        // Either button counts for either scene; the loop only needs proof that a playable screen
        // was built on top of the existing save.
        for (const auto& w : nlohmann::json::parse(r.out)) play = play || w["path"] == "PlayScreen/PlayButton" || w["path"] == "HUD/PauseButton";
        EXPECT_TRUE(play) << scene;
    }
    EXPECT_EQ(runProgram({"prefs", "list"}, env).out, before);
    EXPECT_FALSE(std::filesystem::exists(folder / "analytics.jsonl"));
}

// One script with its expected outcome. Status 0 goes with a null `failedAt`, in which case
// standard error is not checked; status 1 goes with a piece of text that must appear there.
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
    // The fixed file name lets the cases expect "steps.txt:2:" as a substring, although the
    // temporary folder in front of it differs from run to run.
    const std::string file = (dir.path() / "steps.txt").string();
    std::ofstream(file) << c.script;
    const auto r = runProgram({"--headless", "--level", "6", "--script", file, "--data-dir", dir.path().string()});
    EXPECT_EQ(r.status, c.status) << r.err;
    // The summary is expected on standard output for failing scripts too, including those refused
    // before their first step.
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
        ScriptCase{"NotUtf8", "click \xff\xfe\n", 1, "steps.txt:1"},
        // A key the game has no name for stops the script before its first step.
        ScriptCase{"UnknownKey", "key I\nwait 2\nhold W 2\nkey P\nkey Escape\nkey NoSuchKey\n", 1,
                   "steps.txt:6: key NoSuchKey: no key or pad button"},
        ScriptCase{"HoldWithoutSeconds", "hold PadA\n", 1, "steps.txt:1: hold PadA: hold needs a key and a number of seconds"},
        ScriptCase{"ShownAndHidden",
                   "expect-hidden Dialogues/PauseDialogue\nclick HUD/PauseButton\nexpect-shown Dialogues/PauseDialogue\n"
                   "expect-hidden Dialogues/PauseDialogue\n",
                   1, "steps.txt:4: expect-hidden Dialogues/PauseDialogue: it is shown"},
        ScriptCase{"ShownNowhere", "expect-shown Dialogues/NoSuchNotice\n", 1, "NoSuchNotice: nothing is there"}),
    [](const auto& info) { return std::string(info.param.name); });

// Opened in binary so that a before-and-after comparison covers the exact bytes. A file that
// cannot be opened reads as empty, so the comparison cannot tell a missing file from an empty one.
std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProgramTest, AHeadlessLevelRunEndsAfterTheSecondsAsked) {
    // Three ways into a level: started by number without the bot, free roam, and a career level
    // driven by the bot. The same time limit must end each of them.
    const std::vector<std::vector<std::string>> runs{
        {"--level", "0"},
        {"--free-roam"},
        {"--level", "6", "--autoplay"},
    };
    for (const auto& args : runs) {
        // A new folder per run, so that no run starts from progress the previous one saved.
        TempDir dir;
        std::vector<std::string> all{"--headless", "--seconds", "2", "--data-dir", dir.path().string()};
        all.insert(all.end(), args.begin(), args.end());
        const auto r = runProgram(all);
        ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
        const auto j = nlohmann::json::parse(r.out);
        // The tolerance of 0.05 s is three frames at 60 per second. Reaching the limit is reported
        // as a timeout but still exits with 0.
        EXPECT_NEAR(j["game_seconds"].get<double>(), 2.0, 0.05) << args[0];
        EXPECT_EQ(j["result"], "timeout") << args[0];
    }
}

TEST(ProgramTest, ATraceIsWrittenEverySecondOfALevelRun) {
    TempDir dir;
    const auto trace = dir.path() / "trace.jsonl";
    // The save data go to a subfolder because a trace inside the save-data folder is refused; with
    // `dir` itself as the data folder this run would end as a usage error.
    const auto r = runProgram({"--headless", "--level", "6", "--autoplay", "--seconds", "3", "--trace", trace.string(),
                               "--data-dir", (dir.path() / "data").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(trace);
    int lines = 0;
    // The loop header does the counting, one per line read. A line that is not JSON makes `parse`
    // throw, which also fails the test.
    for (std::string line; std::getline(in, line); ++lines) EXPECT_TRUE(nlohmann::json::parse(line).contains("state"));
    EXPECT_EQ(lines, 3);
}

TEST(ProgramTest, ATraceThatWouldBeLostOrOverwriteTheGamesFilesIsRefusedBeforePlaying) {
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path content = dir.path() / "content";
    // A copy of the content, because one case below aims the trace at `levels.json`; if the
    // refusal ever broke, the real content would be overwritten.
    fs::copy(defaultContentDir(), content, fs::copy_options::recursive);
    ASSERT_EQ(runProgram({"--data-dir", data.string(), "prefs", "set", "Cash", "--int", "7000"}).status, 0);
    ASSERT_EQ(runProgram({"--headless", "--seconds", "1", "--data-dir", data.string()}).status, 0); // writes the log
    std::ofstream(dir.path() / "a-file") << "not a folder";
    // Both links lie outside the data folder yet lead to the save. The symbolic link can be
    // resolved to the save's path, but the hard link has no other path to resolve to: only the
    // identity of the file gives it away.
    fs::create_symlink(data / "prefs.db", dir.path() / "save-link");
    fs::create_hard_link(data / "prefs.db", dir.path() / "save-hard-link");
    // Nothing in the setup creates this folder. Cases that use it can be refused only for their
    // trace path, and a log appearing in it would mean that the game had started.
    const fs::path fresh = dir.path() / "fresh";
    const std::string cash = runProgram({"--data-dir", data.string(), "prefs", "get", "Cash"}).out;
    ASSERT_FALSE(cash.empty());

    struct Case {
        fs::path trace;
        fs::path dataDir;
        const char* named; // what the one line on standard error says
    };
    // The first three cannot be opened for writing: a missing parent folder, a regular file used
    // as a folder, and a folder itself. The spelling with ".." must be recognised as the same file
    // as the plain one, and the data folder itself is refused for what it is, not merely as
    // unwritable. The last case pairs the content with an unrelated data folder, so the message
    // must name the content folder.
    const Case cases[] = {
        {dir.path() / "no-such-folder" / "trace.jsonl", fresh, "cannot write"},
        {dir.path() / "a-file" / "trace.jsonl", fresh, "cannot write"},
        {dir.path(), fresh, "cannot write"},
        {data / "prefs.db", data, "save-data folder"},
        {data / ".." / "data" / "prefs.db", data, "save-data folder"},
        {data / "heavyhaul.log", data, "save-data folder"},
        {data / "analytics.jsonl", data, "save-data folder"},
        {data, data, "save-data folder"},
        {dir.path() / "save-link", data, "save-data folder"},
        {dir.path() / "save-hard-link", data, "save-data folder"},
        {content / "levels.json", fresh, "content folder"},
    };
    for (const Case& c : cases) {
        // Read again for each case, so that a failure is blamed on the case that changed the file
        // and not on those after it.
        const auto saveBefore = fileText(data / "prefs.db");
        const auto logBefore = fileText(data / "heavyhaul.log");
        const auto levelsBefore = fileText(content / "levels.json");
        const auto r = runProgram({"--headless", "--level", "6", "--autoplay", "--trace", c.trace.string(), "--data-dir",
                                   c.dataDir.string(), "--content", content.string()});
        EXPECT_EQ(r.status, 2) << c.trace;
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("--trace"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << "nothing was played: " << r.out;
        EXPECT_FALSE(fs::exists(fresh / "heavyhaul.log")) << "the game did not start: " << c.trace;
        EXPECT_EQ(fileText(data / "prefs.db"), saveBefore) << c.trace;
        EXPECT_EQ(fileText(data / "heavyhaul.log"), logBefore) << c.trace;
        EXPECT_EQ(fileText(content / "levels.json"), levelsBefore) << c.trace;
    }
    // The bytes were compared in the loop; this last read shows that the save also still opens and
    // gives the same value.
    EXPECT_EQ(runProgram({"--data-dir", data.string(), "prefs", "get", "Cash"}).out, cash);
}

TEST(ProgramTest, ATraceWhereNoLevelIsPlayedHeadlessIsAUsageError) {
    TempDir dir;
    const auto trace = dir.path() / "trace.jsonl";
    // `--seconds` makes this a valid headless run, but no level is chosen, so there would be
    // nothing to trace.
    const auto r = runProgram({"--headless", "--seconds", "1", "--trace", trace.string(), "--data-dir",
                               (dir.path() / "data").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("--trace"), std::string::npos) << r.err;
    // The refusal has to come before the trace file is opened, or an empty file would be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(trace));
}

TEST(ProgramTest, AMissingScriptIsAUsageError) {
    const auto r = runProgram({"--headless", "--script", "/nonexistent/steps.txt"});
    // An unreadable script is a usage error with status 2, while a script that was read and then
    // failed gives 1.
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
    // A parser that calls itself once per level could exhaust the stack on 100000 nested arrays.
    // The brackets are balanced, so depth is the only thing wrong with the file.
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
    // On Linux a folder can often be opened as a stream and fails only when read, which would look
    // like an empty script; hence the demand for a message of its own.
    const auto r = runProgram({"--headless", "--script", dir.path().string(), "--data-dir", dir.path().string()});
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
}

TEST(ProgramTest, AFaultyLineStopsTheScriptBeforeItsFirstStep) {
    TempDir dir;
    const std::string file = (dir.path() / "steps.txt").string();
    // Two playable lines stand before the faulty one. A summary with 0 steps therefore shows that
    // the whole script was checked before the first click.
    std::ofstream(file) << "click HUD/PauseButton\nclick Resume\nwait soon\n";
    const auto r = runProgram({"--headless", "--level", "6", "--script", file, "--data-dir", dir.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("steps.txt:3: wait soon"), std::string::npos) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["steps"], 0) << r.out;
}

TEST(ProgramTest, TextThatIsNotUtf8IsPrintedWithReplacements) {
    TempDir dir;
    // The byte 0xFF never occurs in valid UTF-8, yet Linux accepts it in a file name, so the path
    // itself puts it into the summary.
    const std::string file = (dir.path() / "steps\xff.txt").string();
    // 0xC3 opens a two-byte sequence, but 0x28 is a plain "(" and cannot complete it. Only the
    // first byte may be replaced, which is why the failed step must read as the replacement
    // character followed by "(".
    std::ofstream(file) << "expect-text HUD/Nothing \xc3\x28\n";
    const auto r = runProgram({"--headless", "--level", "6", "--script", file, "--data-dir", dir.path().string()});
    EXPECT_EQ(r.status, 1) << r.err;
    const auto summary = nlohmann::json::parse(r.out);
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. JSON text has to be valid
    // UTF-8, so the raw byte could not be printed as it stands.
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
