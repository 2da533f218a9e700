// The app-store check: what the save records on a device with and without the store application,
// and when the device cannot be asked.
#include "ads/playservices_checker.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/temp_dir.h"
#include "platform/device/device.h"

#include <cstdlib>
#include <fstream>
#include <optional>

namespace hh::test {
namespace {

namespace fs = std::filesystem;

/// Points the application folders and PATH at a scratch folder for one test, and puts them back after.
class PlayservicesCheckerTest : public EngineTest {
protected:
    // Only home/applications is created. The other two variables name subfolders that are not made
    // here, so applications installed on the host cannot affect the result.
    PlayservicesCheckerTest() {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH"}) {
            const char* v = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // An empty optional marks a variable that was not set, which differs from one set to
            // nothing.
            m_saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        fs::create_directories(dir.path() / "home/applications");
        setenv("XDG_DATA_HOME", (dir.path() / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir.path() / "share").c_str(), 1);
        setenv("PATH", (dir.path() / "bin").c_str(), 1);
    }
    ~PlayservicesCheckerTest() override {
        for (const auto& [name, value] : m_saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next check. The header line alone is enough for the application to be found.
    void install(const std::string& id) {
        std::ofstream(dir.path() / "home/applications" / (id + ".desktop")) << "[Desktop Entry]\n";
    }
    // Each call loads a scene with a fresh checker and runs one frame so that it can do its work.
    // Without an argument the component keeps its own storeApplication. The reference belongs to
    // the scene just loaded, so read it before calling check again.
    PlayservicesChecker& check(const std::string& storeApplication = "") {
        PlayservicesChecker* checker = nullptr;
        loadScene(0, [&](Scene& s) {
            checker = &s.createObject("Checker").addComponent<PlayservicesChecker>();
            if (!storeApplication.empty()) checker->storeApplication = storeApplication;
        });
        runFrames(1);
        return *checker;
    }

    TempDir dir;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(PlayservicesCheckerTest, TheSaveRecordsWhetherTheStoreApplicationIsInstalled) {
    engine->addSystem<Device>(engine->log());
    EXPECT_FALSE(check().serviceavlbl);
    // The stored number is the reverse of serviceavlbl: 1 means not installed and 0 installed. The
    // default of -1 tells a value that was never written from both.
    EXPECT_EQ(prefs->getInt("Pservices", -1), 1);
    EXPECT_TRUE(log.contains(" ********LaunchOtherApp "));
    EXPECT_FALSE(log.contains("exception")) << "not installed is an answer, not a failure";

    install("org.gnome.Software");
    EXPECT_TRUE(check().serviceavlbl);
    EXPECT_EQ(prefs->getInt("Pservices", -1), 0);
}

TEST_F(PlayservicesCheckerTest, AQuestionThatCannotBeAnsweredCountsAsNotInstalled) {
    // No Device system has been added yet, so the question itself fails, yet the save still gets a
    // definite answer.
    PlayservicesChecker& noDevice = check();
    EXPECT_FALSE(noDevice.serviceavlbl);
    EXPECT_EQ(prefs->getInt("Pservices", -1), 1);
    EXPECT_TRUE(log.contains("exception"));

    engine->addSystem<Device>(engine->log());
    // Drops the exception logged by the first check, so the one found below must come from the
    // second.
    log.clear();
    EXPECT_FALSE(check("../applications/..").serviceavlbl);
    EXPECT_TRUE(log.contains("exception invalid application identifier"));
    EXPECT_EQ(prefs->getInt("Pservices", -1), 1);
}

} // namespace
} // namespace hh::test
