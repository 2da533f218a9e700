// Design events on disk, failures that stay quiet, and remote values that fill the value assets.
#include "ads/custom_analytics.h"
#include "ads/remote_config_controller.h"
#include "events/game_event_listener_mb.h"
#include "fixtures/engine_fixture.h"
#include "fixtures/temp_dir.h"
#include "platform/analytics/local_analytics.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace hh::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> eventsIn(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["event"]);
    return out;
}

class AnalyticsTest : public EngineTest {
protected:
    void SetUp() override {
        std::ofstream(dir.path() / "defaults.json") << R"({"Lives": "7", "Bonus": "1.5", "Greeting": "hello"})";
        fs::create_directories(dir.path() / "data");
        sdk = &engine->addSystem<LocalAnalytics>(engine->log(), dir.path() / "data", dir.path() / "defaults.json");
    }
    void writeRemote(const std::string& json) { std::ofstream(dir.path() / "data" / "remote-config.json") << json; }
    TempDir dir;
    LocalAnalytics* sdk = nullptr;
};

TEST_F(AnalyticsTest, EventsAreOnDiskWhenTheCallReturnsWithBlanksReplaced) {
    CustomAnalytics::eventMessage("Menu_S");
    EXPECT_EQ(eventsIn(sdk->eventsFile()), (std::vector<std::string>{"Menu_S"}));
    CustomAnalytics::eventMessage("Menu C 3");
    EXPECT_EQ(eventsIn(sdk->eventsFile()), (std::vector<std::string>{"Menu_S", "Menu_C_3"}));
    EXPECT_TRUE(log.contains("Analytics: Menu_C_3"));
    std::ifstream in(sdk->eventsFile());
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(nlohmann::json::parse(line)["time"].is_number());
}

TEST_F(AnalyticsTest, FailuresAreLoggedAndNeverReachTheCaller) {
    CustomAnalytics::eventMessage("");
    EXPECT_TRUE(log.contains("Analytics: Error in Analytics: "));
    // A data folder that cannot hold the events file.
    fs::create_directories(dir.path() / "blocked");
    fs::create_directories(dir.path() / "blocked" / "analytics.jsonl"); // a folder where the file should be
    auto& blocked = engine->addSystem<LocalAnalytics>(engine->log(), dir.path() / "blocked", dir.path() / "defaults.json");
    (void)blocked;
    log.clear();
    EXPECT_NO_THROW(CustomAnalytics::eventMessage("C_L_4"));
    EXPECT_TRUE(log.contains("Analytics: Error in Analytics: cannot open"));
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
        return *RemoteConfigController::Instance();
    }
    int downloads() const { return m_downloads; }
    void countDownloads() {
        Engine::ConstructionScope wiring(*engine);
        auto& l = engine->scenes().persistentScene().createObject("counter").addComponent<GameEventListenerCallbackList>();
        l.listener.Event = &engine->assets().get<GameEvent>("onRemoteConfigDownload");
        l.toInvokeOnRaise.add([this] { ++m_downloads; });
    }
    int m_downloads = 0;
};

TEST_F(RemoteConfigTest, RefreshFillsValueAssetsByNameAndRaisesItsEvent) {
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
    EXPECT_EQ(downloads(), 1);
}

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
    EXPECT_TRUE(log.contains("'Lives' = 'many'"));
    EXPECT_TRUE(log.contains("'Snow' = 'maybe'"));
}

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
    rc.valueRanges = {{"PriceMultiple", {0.1, 10.0}}, {"Lives", {1.0, 99.0}}};
    sdk->initialize();
    runFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.remote);
        engine->assets().get<IntValue>("Lives").SetValue(7);
        engine->assets().get<FloatValue>("Bonus").SetValue(1.5f);
        engine->assets().get<FloatValue>("PriceMultiple").SetValue(1.25f);
        writeRemote(std::string(R"({")") + c.key + R"(": ")" + c.remote + R"("})");
        log.clear();
        sdk->refresh();
        runFrames(1);
        const double got = std::string(c.key) == "Lives" ? engine->assets().get<IntValue>("Lives").GetValue()
                                                          : engine->assets().get<FloatValue>(c.key).GetValue();
        EXPECT_FLOAT_EQ(static_cast<float>(got), static_cast<float>(c.expected));
        EXPECT_EQ(log.contains(std::string("'") + c.key + "' = '" + c.remote + "'"), c.logged);
        if (std::string(c.key) == "PriceMultiple") { EXPECT_FLOAT_EQ(prefs->getFloat("PriceMultiple"), static_cast<float>(c.expected)); }
    }
}

TEST_F(RemoteConfigTest, TheNewestControllerWinsAndSharedValuesKeepTheirRefresh) {
    countDownloads();
    makeController(0);
    sdk->initialize();
    runFrames(1);
    RemoteConfigController* first = RemoteConfigController::Instance();
    Ref<RemoteConfigController> firstRef(first);
    ASSERT_EQ(engine->assets().get<IntValue>("Lives").GetValue(), 7);
    // The menu scene is loaded again: its new controller replaces the surviving one.
    makeController(1);
    EXPECT_FALSE(firstRef);
    EXPECT_NE(RemoteConfigController::Instance(), nullptr);
    EXPECT_EQ(engine->assets().get<IntValue>("Lives").GetValue(), 7);
    runFrames(1);
    writeRemote(R"({"Lives": "9"})");
    sdk->refresh();
    runFrames(1);
    EXPECT_EQ(engine->assets().get<IntValue>("Lives").GetValue(), 9);
    EXPECT_EQ(downloads(), 2) << "one refresh heard once, by the newest controller";
}

TEST_F(RemoteConfigTest, PriceMultipleReachesThePreferenceStore) {
    writeRemote(R"({"PriceMultiple": "1.5"})");
    makeController();
    sdk->initialize();
    runFrames(1);
    EXPECT_FLOAT_EQ(prefs->getFloat("PriceMultiple"), 1.5f);
}

} // namespace
} // namespace hh::test
