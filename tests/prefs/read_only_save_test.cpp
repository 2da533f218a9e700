// Saves that cannot be written: the game plays with the saved progress in memory, says once that progress
// will not be saved, and leaves the files as they were. Each case runs as an unprivileged user, since root
// writes through file and folder permissions.
#include "fixtures/engine_fixture.h"
#include "fixtures/temp_dir.h"
#include "prefs/save_files.h"

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hh::test {
namespace {

namespace fs = std::filesystem;

using Saved = std::map<std::string, int>;
const Saved kProgress{{"Cash", 300}, {"Level_3_Unlocked", 1}};

/// Writes the progress through the store and closes it cleanly.
void saveProgress(const fs::path& file) {
    Engine e;
    auto& store = e.addSystem<PreferenceStore>(e.log());
    ASSERT_TRUE(store.open(file));
    for (const auto& [k, v] : kProgress) store.setInt(k, v);
    e.runFrame(kFrame);
}

/// Writes the progress in two frames and is killed: the save is left with its write-ahead log.
void saveProgressAndDie(const fs::path& file) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Engine e;
        auto& store = e.addSystem<PreferenceStore>(e.log());
        if (!store.open(file)) _exit(3);
        for (const auto& [k, v] : kProgress) {
            store.setInt(k, v);
            e.runFrame(kFrame);
        }
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
}

struct ReadOnlyCase {
    const char* name;
    /// Builds the save in `folder` and returns the store's file.
    std::function<fs::path(const fs::path& folder)> make;
    Saved visible;
};

const ReadOnlyCase kCases[] = {
    {"ReadOnlyFileInAWritableFolder",
     [](const fs::path& folder) {
         saveProgress(folder / "prefs.db");
         chmod((folder / "prefs.db").c_str(), 0444);
         chmod(folder.c_str(), 0777);
         return folder / "prefs.db";
     },
     kProgress},
    {"ReadOnlyFolder",
     [](const fs::path& folder) {
         saveProgress(folder / "prefs.db");
         chmod(folder.c_str(), 0555);
         return folder / "prefs.db";
     },
     kProgress},
    {"ReadOnlyFolderWithTheLogOfAKilledRun",
     [](const fs::path& folder) {
         saveProgressAndDie(folder / "prefs.db");
         chmod(folder.c_str(), 0555);
         return folder / "prefs.db";
     },
     kProgress},
    {"AFolderThatCannotBeCreated",
     [](const fs::path& folder) {
         // A path below a regular file cannot be created by anyone, root included.
         std::ofstream(folder / "blocker") << "x";
         chmod(folder.c_str(), 0555);
         return folder / "blocker" / "prefs.db";
     },
     {}},
};

class ReadOnlySaveTest : public EngineTest, public ::testing::WithParamInterface<ReadOnlyCase> {
protected:
    TempDir dir;
};

TEST_P(ReadOnlySaveTest, PlaysWithTheSavedProgressAndSaysOnceThatItWillNotBeSaved) {
    // The unprivileged user must reach the folder.
    chmod(dir.path().c_str(), 0755);
    const fs::path folder = dir.path() / "save";
    fs::create_directories(folder);
    const fs::path file = GetParam().make(folder);
    ASSERT_FALSE(HasFailure());
    const auto before = snapshot(folder);

    runUnprivileged([&] {
        Engine e;
        LogCapture lines(e.log());
        auto& store = e.addSystem<PreferenceStore>(e.log());
        EXPECT_FALSE(store.open(file));
        EXPECT_FALSE(store.writable());
        EXPECT_FALSE(store.notSavedReason().empty()) << "the menu can say why";
        for (const auto& [k, v] : GetParam().visible) EXPECT_EQ(store.getInt(k, -1), v) << k;
        EXPECT_EQ(store.all().size(), GetParam().visible.size());

        EXPECT_FALSE(store.setInt("Cash", 400)) << "the write is kept in memory only";
        EXPECT_EQ(store.getInt("Cash"), 400);
        store.setInt("Music", 1);
        for (int i = 0; i < 3; ++i) e.runFrame(kFrame);
        EXPECT_EQ(lines.count("progress will not be saved"), 1);
        EXPECT_EQ(lines.count("Preference store"), 1) << "one line in the log, not one per write";
    });
    EXPECT_EQ(snapshot(folder), before) << "the save is left as it was";
    chmod(folder.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Save, ReadOnlySaveTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace hh::test
