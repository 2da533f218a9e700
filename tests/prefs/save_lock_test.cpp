// Locks on the save: another program holding the database's write lock for a while, and a second copy of
// the game on the same data folder.
#include "fixtures/engine_fixture.h"
#include "fixtures/temp_dir.h"
#include "prefs/save_files.h"

namespace hh::test {
namespace {

namespace fs = std::filesystem;

struct LockCase {
    const char* name;
    bool heldAtStart; // taken before the game opens its save, else in the middle of play
};

class PassingLockTest : public EngineTest, public ::testing::WithParamInterface<LockCase> {
protected:
    TempDir dir;
    fs::path file() const { return dir.path() / "prefs.db"; }
};

TEST_P(PassingLockTest, WritesWaitInOrderAndLandOnceTheLockIsGone) {
    ASSERT_TRUE(prefs->open(file()));
    prefs->setInt("Cash", 100);
    prefs->setInt("Level_1_Unlocked", 1);
    runFrames(1);
    ASSERT_EQ(onDisk(file(), "Cash"), "100");

    std::optional<LockHolder> holder;
    if (GetParam().heldAtStart) {
        restartEngine();
        holder.emplace(file());
        ASSERT_TRUE(prefs->open(file())) << "a lock held by another program does not end saving";
        EXPECT_EQ(prefs->getInt("Cash"), 100) << "the saved progress is read while the lock is held";
    } else {
        runFrames(5);
        holder.emplace(file());
    }

    // Three seconds of play while the lock is held: every frame writes.
    for (int frame = 1; frame <= 180; ++frame) {
        prefs->setInt("Cash", 100 + frame);
        prefs->setInt("Round", frame);
        if (frame == 90) prefs->setInt("Level_2_Unlocked", 1);
        runFrames(1);
    }
    EXPECT_TRUE(prefs->writable());
    EXPECT_EQ(prefs->getInt("Cash"), 280) << "reads see the writes at once";
    EXPECT_EQ(onDisk(file(), "Round"), std::nullopt) << "nothing can land while the other program writes";
    EXPECT_GT(prefs->pendingWrites(), 0u);

    holder->release();
    runFrames(1); // a frame that writes nothing still lands what waited
    EXPECT_EQ(onDisk(file(), "Cash"), "280");
    EXPECT_EQ(onDisk(file(), "Round"), "180") << "the last frame's value won";
    EXPECT_EQ(onDisk(file(), "Level_2_Unlocked"), "1");
    EXPECT_EQ(prefs->pendingWrites(), 0u);

    prefs->setInt("Cash", 300);
    runFrames(1);
    EXPECT_EQ(onDisk(file(), "Cash"), "300") << "saving goes on after the lock";
    EXPECT_EQ(log.count("another program holds"), 1) << "the wait is logged once";
    EXPECT_EQ(log.count("progress will not be saved"), 0);

    restartEngine(file());
    EXPECT_EQ(prefs->getInt("Cash"), 300);
    EXPECT_EQ(prefs->getInt("Round"), 180);
    EXPECT_EQ(prefs->getInt("Level_1_Unlocked"), 1);
}

INSTANTIATE_TEST_SUITE_P(Save, PassingLockTest,
                         ::testing::Values(LockCase{"HeldAtStart", true}, LockCase{"HeldMidLevel", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class SecondCopyTest : public EngineTest {
protected:
    TempDir dir;
    fs::path file() const { return dir.path() / "prefs.db"; }
};

TEST_F(SecondCopyTest, TheSecondCopyOfTheGameReadsTheSaveButLeavesItToTheFirst) {
    Log firstLog; // the first copy is another program: its own log, outliving this engine's restart
    PreferenceStore first(firstLog);
    ASSERT_TRUE(first.open(file()));
    first.setInt("Cash", 500);
    first.setInt("Score", 2000);
    first.commit();

    EXPECT_FALSE(prefs->open(file())) << "one copy of the game owns a data folder at a time";
    EXPECT_FALSE(prefs->writable());
    EXPECT_EQ(prefs->getInt("Cash"), 500) << "the second copy plays with the saved progress";
    EXPECT_NE(prefs->notSavedReason().find("another copy of the game"), std::string::npos);
    EXPECT_EQ(log.count("another copy of the game is using " + dir.path().string() + "; progress will not be saved"), 1);

    EXPECT_FALSE(prefs->setInt("Score", 4000));
    EXPECT_EQ(prefs->getInt("Score"), 4000);
    runFrames(2);
    first.setInt("Cash", 2500);
    first.commit();
    EXPECT_EQ(onDisk(file(), "Score"), "2000") << "the second copy never overwrites the first";
    EXPECT_EQ(onDisk(file(), "Cash"), "2500") << "the first copy keeps saving";

    first.close();
    restartEngine(file());
    EXPECT_TRUE(prefs->writable()) << "the folder is free once the first copy ends";
    EXPECT_EQ(prefs->getInt("Cash"), 2500);
}

} // namespace
} // namespace hh::test
