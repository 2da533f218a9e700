// The device layer as the game sees it: memory for the device tier, the screen turning, quality
// settings, opening store and social links in the browser, and asking whether an app is installed.
#include "fixtures/engine_fixture.h"
#include "fixtures/render_scene.h"
#include "fixtures/temp_dir.h"

#include "platform/device/device.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace hh::test {
namespace {

namespace fs = std::filesystem;

// Runs the tests against one Device added to the fixture's engine, and reads its effect from its
// getters, from the log, or from files in a scratch folder. The browser tests put a shell script
// in place of the browser: openUrl starts it, frames run while it works, and the file it leaves
// shows what it was given. The app tests fill scratch folders with entries and executables and
// point the environment at them, so the answers depend on those files and not on the machine.
class DeviceTest : public EngineTest {
protected:
    // The base class is built first, so engine already exists here and device can be a reference
    // instead of a pointer set later in SetUp.
    DeviceTest() : device(engine->addSystem<Device>(engine->log())) {}
    Device& device;
    TempDir dir;
};

// Takes a key and a number from each line until it meets MemTotal. The value is in kB and the
// division drops the remainder, so 16384256 kB gives 16000. It returns -1 when the file can't be
// opened, or when the key hasn't turned up before a line that doesn't parse.
int memTotalMegabytes() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    while (in >> key >> kb) {
        if (key == "MemTotal:") return static_cast<int>(kb / 1024);
        // Drops the rest of the line, such as the unit after the number; otherwise that unit would
        // be read as the next key and the loop would end early.
        in.ignore(256, '\n');
    }
    return -1;
}

TEST_F(DeviceTest, MemorySizeIsTheMachinesInMegabytesUnlessOverridden) {
    const int mem = memTotalMegabytes();
    // Stops the test if the helper returned -1, so the comparisons below are made against a real
    // size.
    ASSERT_GT(mem, 0);
    // The margin of 1 allows for a different rounding from kB to megabytes.
    EXPECT_NEAR(device.systemMemorySize(), mem, 1);
    // Neighbours such as 1023 and 1024 must come back exactly as given, so an override is neither
    // rounded nor mixed with the real size.
    for (int pretend : {512, 1023, 1024, 4024, 4025}) {
        device.overrideSystemMemorySize(pretend);
        EXPECT_EQ(device.systemMemorySize(), pretend);
    }
    // An empty optional removes the override, and the machine's own size is reported again.
    device.overrideSystemMemorySize(std::nullopt);
    EXPECT_NEAR(device.systemMemorySize(), mem, 1);
}

TEST_F(DeviceTest, TurningToPortraitSwapsTheScreenAndSettingsStayInRange) {
    EXPECT_EQ(device.orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(device.screenWidth(), 1280);
    EXPECT_EQ(device.screenHeight(), 720);
    device.setOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(device.screenWidth(), 720);
    EXPECT_EQ(device.screenHeight(), 1280);
    // Asking for the current orientation must not swap again: a swap on every call would bring the
    // width back to 1280 here.
    device.setOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(device.screenWidth(), 720) << "already portrait: nothing turns";
    device.setOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(device.screenWidth(), 1280);

    // Out-of-range levels go to the nearest end instead of being refused: 7 becomes 2, the highest
    // level, and -1 becomes 0.
    device.setQualityLevel(7);
    EXPECT_EQ(device.qualityLevel(), 2);
    device.setQualityLevel(-1);
    EXPECT_EQ(device.qualityLevel(), 0);
    device.setVSyncCount(-3);
    EXPECT_EQ(device.vSyncCount(), 0);

    EXPECT_TRUE(device.isReachable()) << "offline-first: the house ads count as reachable";
    device.setReachable(false);
    EXPECT_FALSE(device.isReachable());
}

/// A stand-in browser that writes how many arguments it got and each one on its own line.
class FakeBrowser {
public:
    explicit FakeBrowser(const fs::path& dir) : m_out(dir / "opened.txt"), m_program(dir / "browser") {
        // The script writes to a .part file and renames it when complete, so once opened.txt
        // exists it holds all the lines. The quoted "$@" keeps each argument whole, even with
        // blanks in it. The temporary stream closes at the end of this statement, so the script is
        // fully on disk before it can be started.
        std::ofstream(m_program) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" << m_out.string()
                                 << ".part\"\nmv \"" << m_out.string() << ".part\" \"" << m_out.string() << "\"\n";
        // The execute permission is needed because the script is started as a program by its path.
        fs::permissions(m_program, fs::perms::owner_all);
    }
    const fs::path& program() const { return m_program; }
    const fs::path& output() const { return m_out; }
    bool ran() const { return fs::exists(m_out); }

private:
    fs::path m_out, m_program;
};

class DeviceUrlTest : public DeviceTest {
protected:
    // dir belongs to the base class and so exists before browser writes its script there. The
    // command is set here, before a test can call openUrl.
    DeviceUrlTest() : browser(dir.path()) { device.setBrowserCommand(browser.program().string()); }
    /// The lines the browser wrote, once it has run (waits up to 10 s for it).
    std::optional<std::vector<std::string>> waitForBrowser() {
        for (int i = 0; i < 1000 && !browser.ran(); ++i) {
            runFrames(1); // collects the finished browser
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // An empty optional means the browser never finished, which a test can tell apart from a
        // browser that wrote nothing.
        if (!browser.ran()) return std::nullopt;
        std::ifstream in(browser.output());
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    FakeBrowser browser;
};

TEST_F(DeviceUrlTest, WebAddressesReachTheBrowserAsOneArgumentThatNoShellReads) {
    // The third address below would create this file if a shell expanded it. It writes ${IFS}
    // where the command needs a blank, so that the address itself contains none.
    const fs::path marker = dir.path() / "marker";
    const std::vector<std::string> addresses{
        "https://play.example.com/store/apps/details?id=com.example.bus&hl=en",
        "HTTP://EXAMPLE.COM/Social",
        "https://example.com/$(touch${IFS}" + marker.string() + ");touch${IFS}" + marker.string() + "|`id`",
    };
    for (const std::string& address : addresses) {
        // Without this, the file left by the previous address would make ran() true at once, and
        // the old lines would be compared with the new address.
        fs::remove(browser.output());
        ASSERT_TRUE(device.openUrl(address)) << address;
        const auto lines = waitForBrowser();
        ASSERT_TRUE(lines) << "the browser never ran for " << address;
        // The leading "1" is the argument count, so an address split at & or ; would show up here.
        // The upper-case address must also arrive unchanged.
        EXPECT_EQ(*lines, (std::vector<std::string>{"1", address}));
    }
    EXPECT_FALSE(fs::exists(marker)) << "nothing in an address runs as a command";
}

TEST_F(DeviceUrlTest, AnythingButAWebAddressIsLoggedAndIgnored) {
    for (const std::string address : {"", "ftp://example.com/file", "file:///etc/passwd", "javascript:alert(1)",
                                      "mailto:someone@example.com", "https://", "example.com", "-https://example.com",
                                      "https://exa mple.com", "https://example.com/\nrm"}) {
        // The log is emptied for each address, so a message left by an earlier one can't satisfy
        // the check.
        log.clear();
        EXPECT_FALSE(device.openUrl(address)) << address;
        EXPECT_TRUE(log.contains("only http and https addresses are opened")) << address;
    }
    runFrames(2);
    EXPECT_FALSE(browser.ran());
}

TEST_F(DeviceUrlTest, AMissingBrowserFailsSoft) {
    // Replaces the command set by the fixture with a path that nothing creates. The failed start
    // is known within the call, so openUrl itself returns false.
    device.setBrowserCommand((dir.path() / "no-such-browser").string());
    EXPECT_FALSE(device.openUrl("https://example.com"));
    EXPECT_TRUE(log.contains("Could not start"));
}

/// Points the XDG folders and PATH at a scratch folder for one test, and puts them back after.
class DeviceAppTest : public DeviceTest {
protected:
    DeviceAppTest() {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "PATH"}) {
            // The value is copied into a string at once, because the setenv calls below may
            // invalidate the pointer. An unset variable is kept as nullopt, which differs from one
            // set to an empty text.
            const char* v = std::getenv(name);
            m_saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        fs::create_directories(dir.path() / "home/applications");
        fs::create_directories(dir.path() / "share/applications");
        fs::create_directories(dir.path() / "bin");
        setenv("XDG_DATA_HOME", (dir.path() / "home").c_str(), 1);
        // The first folder in the list doesn't exist, so an entry in share is found only if the
        // search carries on past a missing folder.
        setenv("XDG_DATA_DIRS", ("/nonexistent:" + (dir.path() / "share").string()).c_str(), 1);
        // PATH is replaced, not extended, so programs installed on the machine can't affect the
        // answers.
        setenv("PATH", (dir.path() / "bin").c_str(), 1);
    }
    // Variables that were unset before are removed again instead of being set to empty. The
    // environment belongs to the whole process, so later tests would otherwise search the scratch
    // folders.
    ~DeviceAppTest() override {
        for (const auto& [name, value] : m_saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    // The default permissions leave out execute, which is what separates notes.txt from busmaps in
    // bin; both files have the same content.
    void touch(const fs::path& p, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
        std::ofstream(p) << "[Desktop Entry]\n";
        fs::permissions(p, perms);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(DeviceAppTest, AnAppIsInstalledWhenItHasADesktopEntryOrAnExecutable) {
    touch(dir.path() / "home/applications/com.example.garage.desktop");
    touch(dir.path() / "share/applications/com.android.vending.desktop");
    touch(dir.path() / "bin/busmaps", fs::perms::owner_all);
    touch(dir.path() / "bin/notes.txt");

    struct Case {
        const char* id;
        bool installed;
    };
    for (const Case& c : {Case{"com.example.garage", true}, Case{"com.android.vending", true}, Case{"busmaps", true},
                          Case{"notes.txt", false}, Case{"com.example.missing", false}}) {
        std::string failure;
        EXPECT_EQ(device.isAppInstalled(c.id, &failure), c.installed) << c.id;
        EXPECT_EQ(failure, "") << "not installed is an answer, not a failure: " << c.id;
    }
}

TEST_F(DeviceAppTest, AQueryThatCannotBeAnsweredSaysNoAndWhy) {
    // This file makes "../applications/x" lead to a real entry if the id were simply joined to the
    // folder's path, so the refusal has to come from checking the id itself.
    touch(dir.path() / "home/applications/x.desktop");
    for (const std::string& id : std::vector<std::string>{"", "../applications/x", "a/b", ".hidden", "-rf", std::string(300, 'a')}) {
        std::string failure;
        EXPECT_FALSE(device.isAppInstalled(id, &failure)) << id;
        EXPECT_NE(failure.find("invalid application identifier"), std::string::npos) << id;
    }
    // With both variables unset the query must still return an answer. The call also leaves out
    // the failure text, which is optional. The fixture's destructor puts both variables back.
    unsetenv("PATH");
    unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(device.isAppInstalled("com.example.garage"));
}

}  // namespace
}  // namespace hh::test
