// Design events on disk, failures that stay quiet, and remote values that fill the value assets.
#include "ads/custom_analytics.h"
#include "ads/remote_config_controller.h"
#include "events/game_event_listener_mb.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/temp_dir.h"
#include "platform/analytics/local_analytics.h"

#include <fstream>
#include <utility>
#include <nlohmann/json.hpp>

namespace hh::test {
namespace {

namespace fs = std::filesystem;

// A last line without a newline is returned like any other, which the test with the half-written
// line depends on. A file that cannot be opened gives an empty list.
std::vector<std::string> linesIn(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Parsing throws on a line that is not whole JSON, so this suits only files in which each line is
// a complete event.
std::vector<std::string> eventsIn(const fs::path& file) {
    std::vector<std::string> out;
    for (const std::string& line : linesIn(file)) out.push_back(nlohmann::json::parse(line)["event"]);
    return out;
}

/// Sends an event from its first frame, as the gameplay controller does when a level starts.
struct StartEventSender : Component {
    std::string event;
    bool sent = false;
    void update() override {
        // The exchange stores true and returns the old value, so the event goes out in the first
        // update and in no later one.
        if (!std::exchange(sent, true)) CustomAnalytics::eventMessage(event);
    }
};

class AnalyticsTest : public EngineTest {
protected:
    // Both the defaults file and the data folder exist before the service is built. The service is
    // not started here; the tests that need remote values call initialize themselves once their
    // controller is in place.
    void SetUp() override {
        std::ofstream(dir.path() / "defaults.json") << R"({"Lives": "7", "Bonus": "1.5", "Greeting": "hello"})";
        fs::create_directories(dir.path() / "data");
        sdk = &engine->addSystem<LocalAnalytics>(engine->log(), dir.path() / "data", dir.path() / "defaults.json");
    }
    // Replaces the whole file, so keys from an earlier call are gone. The temporary stream closes
    // at the end of the statement, so the text is on disk when the call returns.
    void writeRemote(const std::string& json) { std::ofstream(dir.path() / "data" / "remote-config.json") << json; }
    TempDir dir;
    LocalAnalytics* sdk = nullptr;
};

TEST_F(AnalyticsTest, AnEventIsOnDiskWhenTheFrameAfterItEndsWithBlanksReplaced) {
    loadScene(0, [](Scene& s) { s.createObject("level").addComponent<StartEventSender>().event = "S L 3"; });
    runFrames(1); // the event is sent in this frame
    runFrames(1);
    EXPECT_EQ(eventsIn(sdk->eventsFile()), (std::vector<std::string>{"S_L_3"}));
    EXPECT_TRUE(log.contains("Analytics: S_L_3"));
    // Sent between frames this time, not from a component's update, and given the same two frames
    // to reach the file.
    CustomAnalytics::eventMessage("Menu C 3");
    runFrames(2);
    EXPECT_EQ(eventsIn(sdk->eventsFile()), (std::vector<std::string>{"S_L_3", "Menu_C_3"}));
    const auto lines = linesIn(sdk->eventsFile());
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(nlohmann::json::parse(lines[0])["time"].is_number());
}

TEST_F(AnalyticsTest, AnEventNameThatIsNotUtf8IsWrittenWithReplacements) {
    loadScene(0, [](Scene&) {});
    // Neither byte can occur in UTF-8. Each becomes one replacement character, the three bytes EF
    // BF BD, so the name stays readable and the line remains valid JSON.
    CustomAnalytics::eventMessage("Menu_\xff\xfe");
    runFrames(2);
    EXPECT_EQ(eventsIn(sdk->eventsFile()), (std::vector<std::string>{"Menu_\xEF\xBF\xBD\xEF\xBF\xBD"}));
}

// A run that broke off in mid-line leaves no newline at the end. Appending straight to it would
// spoil the new event too, so the fragment must remain as a line of its own, with the event on the
// next.
TEST_F(AnalyticsTest, AnEventAfterAHalfWrittenLineStartsALineOfItsOwn) {
    const std::string whole = R"({"event":"Menu_S","time":1.5})";
    const std::string half = R"({"event":"Menu_)";
    struct Case {
        const char* name;
        std::string before;              // the file as an earlier run left it
        std::vector<std::string> lines;  // the file after one more event
    };
    const Case cases[] = {
        {"no file yet", "", {}},
        {"whole lines", whole + "\n", {whole}},
        {"a crash mid-line", whole + "\n" + half, {whole, half}},
    };
    for (const Case& c : cases) {
        const fs::path folder = dir.path() / c.name;
        fs::create_directories(folder);
        // An empty text means that no file is made at all, not that an empty one is.
        if (!c.before.empty()) std::ofstream(folder / "analytics.jsonl") << c.before;
        // The test relies on messages going to the service added last, and so to this case's
        // folder.
        LocalAnalytics& run = engine->addSystem<LocalAnalytics>(engine->log(), folder, dir.path() / "defaults.json");
        CustomAnalytics::eventMessage("C_L_4");
        run.flush();
        auto lines = linesIn(run.eventsFile());
        ASSERT_EQ(lines.size(), c.lines.size() + 1) << c.name;
        EXPECT_EQ(nlohmann::json::parse(lines.back())["event"], "C_L_4") << c.name;
        // With the new event taken off, what remains must be exactly what the earlier run had
        // left, fragment included.
        lines.pop_back();
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST_F(AnalyticsTest, FailuresAreLoggedAndNeverReachTheCaller) {
    // An empty name is the failure used here. The call returns normally, and the log is the only
    // place where the error shows.
    CustomAnalytics::eventMessage("");
    EXPECT_TRUE(log.contains("Analytics: Error in Analytics: "));
}

TEST_F(AnalyticsTest, AnUnwritableEventsFileIsLoggedOnceNotOncePerEvent) {
    struct Case {
        const char* name;
        void (*block)(const fs::path& file);
        const char* logged;
    };
    // The two cases fail at different steps. A folder under the file's name cannot be opened for
    // writing, while /dev/full on Linux opens but refuses each write as if no space were left.
    const Case cases[] = {
        {"a folder in its place", [](const fs::path& f) { fs::create_directories(f); }, "cannot open"},
        {"a full disk", [](const fs::path& f) { fs::create_symlink("/dev/full", f); }, "cannot write"},
    };
    for (const Case& c : cases) {
        const fs::path folder = dir.path() / c.name;
        fs::create_directories(folder);
        c.block(folder / "analytics.jsonl");
        LocalAnalytics& blocked = engine->addSystem<LocalAnalytics>(engine->log(), folder, dir.path() / "defaults.json");
        log.clear();
        for (int i = 0; i < 5; ++i) {
            EXPECT_NO_THROW(CustomAnalytics::eventMessage("C_L_" + std::to_string(i)));
            runFrames(1);
        }
        // Makes the service finish its writing before the errors are counted.
        blocked.flush();
        // The first count takes in errors of any cause and the second only the expected one. Both
        // being 1 means that five events gave a single error, and that it was the right one.
        EXPECT_EQ(log.count("Analytics: Error in Analytics: "), 1) << c.name;
        EXPECT_EQ(log.count(std::string("Analytics: Error in Analytics: ") + c.logged), 1) << c.name;
    }
}

// The service is used directly here, not as an engine system, so the test ends its frames itself.
// Each name carries its place in the sequence, so a lost, doubled or swapped event shows up when
// the lists are compared.
TEST_F(AnalyticsTest, ManyEventsLandInTheOrderSentAndClosingWritesThemAll) {
    const fs::path folder = dir.path() / "burst";
    std::vector<std::string> sent;
    {
        LocalAnalytics run(engine->log(), folder, dir.path() / "defaults.json");
        // Bursts of 1 to 50 events between frame ends, the last burst left for the close.
        for (int burst = 0; sent.size() < 3000; ++burst) {
            // Burst sizes run 1, 2, up to 50 and then start again. Two full rounds give 2550
            // events, and the bursts of 1 to 30 after them bring the total to 3015, where the
            // outer loop stops.
            for (int i = 0; i < 1 + burst % 50; ++i) {
                sent.push_back("E_" + std::to_string(sent.size()));
                run.designEvent(sent.back());
            }
            run.endOfFrame();
        }
        // No frame ends after these 40, so the destructor at the end of the block has to write
        // them.
        for (int i = 0; i < 40; ++i) {
            sent.push_back("Last_" + std::to_string(i));
            run.designEvent(sent.back());
        }
    }
    EXPECT_EQ(eventsIn(folder / "analytics.jsonl"), sent);
}

TEST_F(AnalyticsTest, InitTelemetryStartsTheServiceOnce) {
    EXPECT_FALSE(CustomAnalytics::isInitiated());
    loadScene(0, [](Scene& s) { s.createObject("telemetry").addComponent<InitTelemetry>(); });
    runFrames(1);
    EXPECT_TRUE(CustomAnalytics::isInitiated());
    EXPECT_TRUE(sdk->initialized());
}

class RemoteConfigTest : public AnalyticsTest {
protected:
    // Loads a scene with a controller wired to one or more value assets of each type. The assets'
    // names double as the remote keys. Giving another scene index lets a test bring in a second
    // controller while the first is still there.
    RemoteConfigController& makeController(int sceneIndex = 0) {
        Scene& s = loadScene(sceneIndex, [this](Scene& sc) {
            auto& rc = sc.createObject("RemoteConfig").addComponent<RemoteConfigController>();
            rc.intValuesRC = {&engine->assets().get<IntValue>("Lives")};
            rc.floatValuesRC = {&engine->assets().get<FloatValue>("Bonus"), &engine->assets().get<FloatValue>("PriceMultiple")};
            rc.boolValuesRC = {&engine->assets().get<BoolValue>("Snow")};
            rc.stringValuesRC = {&engine->assets().get<StringValue>("Greeting")};
            rc.onRemoteConfigDownload = &engine->assets().get<GameEvent>("onRemoteConfigDownload");
        });
        (void)s;
        // The reference made in the builder does not reach this far, so the controller is taken
        // from its Instance.
        return *RemoteConfigController::Instance();
    }
    int downloads() const { return m_downloads; }
    // The listener sits in the persistent scene, so it goes on counting when a test loads another
    // scene.
    void countDownloads() {
        Engine::ConstructionScope wiring(*engine);
        auto& l = engine->scenes().persistentScene().createObject("counter").addComponent<GameEventListenerCallbackList>();
        l.listener.Event = &engine->assets().get<GameEvent>("onRemoteConfigDownload");
        l.toInvokeOnRaise.add([this] { ++m_downloads; });
    }
    int m_downloads = 0;
};

TEST_F(RemoteConfigTest, RefreshFillsValueAssetsByNameAndRaisesItsEvent) {
    // Differs from the default of 7, so the check below can only pass if the refresh really wrote
    // the asset.
    engine->assets().get<IntValue>("Lives").SetValue(3);
    engine->assets().get<BoolValue>("Snow").SetValue(true);
    countDownloads();
    makeController();
    sdk->initialize();
    runFrames(2);
    EXPECT_EQ(engine->assets().get<IntValue>("Lives").GetValue(), 7);
    EXPECT_FLOAT_EQ(engine->assets().get<FloatValue>("Bonus").GetValue(), 1.5f);
    EXPECT_EQ(engine->assets().get<StringValue>("Greeting").GetValue(), "hello");
    EXPECT_TRUE(engine->assets().get<BoolValue>("Snow").GetValue()) << "no remote value keeps the asset's own";
    // Starting the service leads to one refresh, which raises the event once for all the assets
    // and not once for each.
    EXPECT_EQ(downloads(), 1);
}

// Zero and negative numbers leave the asset alone, so "0" keeps the 7 lives and "-1.5" the bonus
// of 1.5. Booleans have no such limit: "False" does replace true, in any of the spellings used
// here.
TEST_F(RemoteConfigTest, OnlyPositiveNumbersReplaceAndUnparsableValuesAreLogged) {
    struct Case {
        const char* remote;
        int lives;
        float bonus;
        bool snow;
    };
    const Case cases[] = {
        {R"({"Lives": "0", "Bonus": "-1.5", "Snow": "False"})", 7, 1.5f, false},
        {R"({"Lives": "12", "Bonus": "1.25", "Snow": "true"})", 12, 1.25f, true},
        {R"({"Lives": "many", "Bonus": "lots", "Snow": "maybe"})", 7, 1.5f, true},
    };
    makeController();
    sdk->initialize();
    runFrames(1);
    for (const Case& c : cases) {
        // All three assets start each case from the same values, so a kept value can be told from
        // one left over from the case before.
        engine->assets().get<IntValue>("Lives").SetValue(7);
        engine->assets().get<FloatValue>("Bonus").SetValue(1.5f);
        engine->assets().get<BoolValue>("Snow").SetValue(true);
        writeRemote(c.remote);
        log.clear();
        sdk->refresh();
        runFrames(1);
        EXPECT_EQ(engine->assets().get<IntValue>("Lives").GetValue(), c.lives) << c.remote;
        EXPECT_FLOAT_EQ(engine->assets().get<FloatValue>("Bonus").GetValue(), c.bonus) << c.remote;
        EXPECT_EQ(engine->assets().get<BoolValue>("Snow").GetValue(), c.snow) << c.remote;
    }
    // The log was cleared before each case, so these messages come from the last one.
    EXPECT_TRUE(log.contains("'Lives' = 'many'"));
    EXPECT_TRUE(log.contains("'Snow' = 'maybe'"));
}

// Whole numbers are read more strictly than fractions: "1e3" is 1000 for Bonus but is refused for
// Lives. Blanks around a number and a leading plus are accepted. Both ranges include their upper
// end, so 10 and 99 pass while 10.5 and 100 are refused.
TEST_F(RemoteConfigTest, NumbersThatAreNotPlainFiniteDecimalsOrLeaveTheirRangeAreLoggedAndIgnored) {
    struct Case {
        const char* key;
        const char* remote;
        double expected; // the asset's value afterwards
        bool logged;
    };
    const Case cases[] = {
        {"Bonus", "inf", 1.5, true},
        {"Bonus", "-inf", 1.5, true},
        {"Bonus", "nan", 1.5, true},
        {"Bonus", "0x10", 1.5, true},
        {"Bonus", "1e39", 1.5, true}, // beyond what a float holds
        {"Bonus", "1,5", 1.5, true},
        {"Bonus", "1e3", 1000.0, false},
        {"Bonus", " 2.5 ", 2.5, false},
        {"Lives", "0x10", 7, true},
        {"Lives", "1e3", 7, true},
        {"Lives", "99999999999", 7, true}, // beyond what an int holds
        {"Lives", "+12", 12, false},
        // Keys with a sensible range: PriceMultiple from 0.1 to 10, Lives from 1 to 99.
        {"PriceMultiple", "1e10", 1.25, true},
        {"PriceMultiple", "10.5", 1.25, true},
        {"PriceMultiple", "0.05", 1.25, true},
        {"PriceMultiple", "10", 10.0, false},
        {"Lives", "100", 7, true},
        {"Lives", "99", 99, false},
    };
    RemoteConfigController& rc = makeController();
    // Set before the service starts, so that the first refresh already applies them.
    rc.valueRanges = {{"PriceMultiple", {0.1, 10.0}}, {"Lives", {1.0, 99.0}}};
    sdk->initialize();
    runFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.remote);
        engine->assets().get<IntValue>("Lives").SetValue(7);
        engine->assets().get<FloatValue>("Bonus").SetValue(1.5f);
        engine->assets().get<FloatValue>("PriceMultiple").SetValue(1.25f);
        // Builds an object with a single key, for example {"Bonus": "inf"}.
        writeRemote(std::string(R"({")") + c.key + R"(": ")" + c.remote + R"("})");
        log.clear();
        sdk->refresh();
        runFrames(1);
        const double got = std::string(c.key) == "Lives" ? engine->assets().get<IntValue>("Lives").GetValue()
                                                          : engine->assets().get<FloatValue>(c.key).GetValue();
        EXPECT_FLOAT_EQ(static_cast<float>(got), static_cast<float>(c.expected));
        // The log line quotes the remote text as it came, and it must be absent when the value was
        // accepted.
        EXPECT_EQ(log.contains(std::string("'") + c.key + "' = '" + c.remote + "'"), c.logged);
        // The preference follows the asset even when the remote value is refused: after "10.5" it
        // holds the asset's own 1.25.
        if (std::string(c.key) == "PriceMultiple") { EXPECT_FLOAT_EQ(prefs->getFloat("PriceMultiple"), static_cast<float>(c.expected)); }
    }
}

TEST_F(RemoteConfigTest, TheNewestControllerWinsAndSharedValuesKeepTheirRefresh) {
    countDownloads();
    makeController(0);
    sdk->initialize();
    runFrames(1);
    RemoteConfigController* first = RemoteConfigController::Instance();
    // Turns empty when the first controller is destroyed, whereas the raw pointer would go on
    // holding its old address.
    Ref<RemoteConfigController> firstRef(first);
    ASSERT_EQ(engine->assets().get<IntValue>("Lives").GetValue(), 7);
    // The menu scene is loaded again: its new controller replaces the surviving one.
    makeController(1);
    EXPECT_FALSE(firstRef);
    EXPECT_NE(RemoteConfigController::Instance(), nullptr);
    // The values live in shared assets, not in the controller, so the replacement starts with the
    // 7 already fetched.
    EXPECT_EQ(engine->assets().get<IntValue>("Lives").GetValue(), 7);
    runFrames(1);
    writeRemote(R"({"Lives": "9"})");
    sdk->refresh();
    runFrames(1);
    EXPECT_EQ(engine->assets().get<IntValue>("Lives").GetValue(), 9);
    // One raise came from the start and one from the refresh. Had the first controller still been
    // listening, the count would be 3.
    EXPECT_EQ(downloads(), 2) << "one refresh heard once, by the newest controller";
}

TEST_F(RemoteConfigTest, PriceMultipleReachesThePreferenceStore) {
    // Written before the service starts, so that its first refresh already finds it.
    writeRemote(R"({"PriceMultiple": "1.5"})");
    makeController();
    sdk->initialize();
    runFrames(1);
    EXPECT_FLOAT_EQ(prefs->getFloat("PriceMultiple"), 1.5f);
}

} // namespace
} // namespace hh::test
