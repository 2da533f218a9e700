// The store on disk: frame commits, surviving a kill, a file that is not a database.
#include "fixtures/engine_fixture.h"
#include "fixtures/temp_dir.h"
#include "prefs/save_files.h"
#include "progress/prefs_manager.h"

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hh::test {
namespace {

namespace fs = std::filesystem;

// Runs the preference store on a real file in a temporary folder and checks when writes reach the
// disk and what is left of them afterwards. Writes are visible to reads at once but are committed
// together at the end of a frame, so the tests run a frame before they restart the engine.
class PreferenceStoreTest : public EngineTest {
protected:
    TempDir dir;
    fs::path file() const { return dir.path() / "prefs.db"; }
};

TEST_F(PreferenceStoreTest, ValuesOfEachTypeSurviveARestart) {
    ASSERT_TRUE(prefs->open(file()));
    prefs->setInt("Cash", 7000);
    prefs->setFloat("PriceMultiple", 1.5f);
    prefs->setString("InfiniteDriveLocation", "Snow");
    runFrames(1);
    restartEngine(file());
    EXPECT_EQ(prefs->getInt("Cash"), 7000);
    EXPECT_FLOAT_EQ(prefs->getFloat("PriceMultiple"), 1.5f);
    EXPECT_EQ(prefs->getString("InfiniteDriveLocation"), "Snow");
    EXPECT_EQ(prefs->getInt("PriceMultiple", -1), -1) << "a key read as another type yields the default";
}

TEST_F(PreferenceStoreTest, OneCommitForAFrameThatWroteAndNoneOtherwise) {
    ASSERT_TRUE(prefs->open(file()));
    // The count is compared with its value after opening, so commits made by open() itself don't
    // matter.
    const int before = prefs->commitsMade();
    runFrames(3);
    EXPECT_EQ(prefs->commitsMade(), before);
    // Ten writes in one frame must still end in a single commit.
    for (int i = 0; i < 10; ++i) prefs->setInt("Key" + std::to_string(i), i);
    EXPECT_EQ(prefs->getInt("Key9"), 9) << "reads see writes at once";
    runFrames(1);
    EXPECT_EQ(prefs->commitsMade(), before + 1);
    runFrames(2);
    EXPECT_EQ(prefs->commitsMade(), before + 1);
}

TEST_F(PreferenceStoreTest, WritesOfAFinishedFrameSurviveAKill) {
    // The parent opens the store only after the child has died, so the two never hold the file
    // together.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child plays one frame that writes, starts writing in the next one and is killed.
        Engine e;
        auto& store = e.addSystem<PreferenceStore>(e.log());
        // _exit() skips the destructors and exit handlers the child inherited from the parent's
        // test run. The codes 3 and 4 mean that the child ended on its own, which WIFSIGNALED
        // below reports as a failure.
        if (!store.open(file())) _exit(3);
        store.setInt("Cash", 2000);
        store.setInt("Level_1_Unlocked", 1);
        e.runFrame(1.0f / 60.0f);
        // The frame of this write never finishes, so the parent must find 2000 and not 4000.
        store.setInt("Cash", 4000);
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child should have been killed";
    ASSERT_TRUE(prefs->open(file()));
    EXPECT_EQ(prefs->getInt("Cash"), 2000);
    EXPECT_EQ(prefs->getInt("Level_1_Unlocked"), 1);
}

TEST_F(PreferenceStoreTest, AFileThatIsNotADatabaseIsMovedAsideAndTheStoreStartsEmpty) {
    {
        // The inner block closes the stream, so the text is on disk before the store opens the
        // file.
        std::ofstream junk(file());
        junk << "this is not a database, just some text that happens to be long enough to look like a file";
    }
    ASSERT_TRUE(prefs->open(file()));
    EXPECT_TRUE(prefs->all().empty());
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename().string().find("prefs.db.corrupt-") == 0) aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(log.count("not a valid database"), 1);
    EXPECT_TRUE(log.contains(file().string()));
    EXPECT_TRUE(log.contains(aside[0].string()));
    // The broken file is kept untouched and the new store works.
    std::ifstream kept(aside[0]);
    std::string first;
    // Reading with >> stops at the first blank, which leaves just the first word.
    kept >> first;
    EXPECT_EQ(first, "this");
    EXPECT_TRUE(prefs->setInt("Cash", 5));
    runFrames(1);
    restartEngine(file());
    EXPECT_EQ(prefs->getInt("Cash"), 5);
}

} // namespace
} // namespace hh::test
