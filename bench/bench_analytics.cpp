// What sending an analytics event costs the frame that sends it: career frames at 60 frames a second
// with one event each (as when a level starts or is cleared), against the same frames with none. The
// save-data folder is on a real disk next to the program, so syncing the events file costs what it
// costs on a player's machine.
#include "bench_main.h"

#include "ads/custom_analytics.h"
#include "autoplay/bot_driver.h"
#include "platform/core/engine.h"
#include "platform/prefs/preference_store.h"
#include "program/game_setup.h"
#include "progress/prefs_manager.h"
#include "scenes/game_scenes.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

namespace hh {
namespace {

constexpr int kCareerLevel = 7;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 120;

std::filesystem::path scratch() {
    // Beside the program rather than in a temporary folder, which may live in memory.
    std::error_code ec;
    auto here = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec || here.empty()) here = std::filesystem::current_path();
    auto p = here / ("heavyhaul-bench-analytics-" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    return p;
}

class CareerRun {
public:
    CareerRun() : m_data(scratch()), m_engine(std::make_unique<Engine>(3)) {
        m_engine->addSystem<PreferenceStore>(m_engine->log()).openInMemory();
        const auto contentDir = defaultContentDir();
        addGameSystems(*m_engine, m_data, contentDir);
        auto content = std::make_shared<GameContent>(loadContent(contentDir));
        registerGameScenes(*m_engine, *content);
        PrefsManager::SetSelectedLevel(kCareerLevel);
        m_engine->scenes().loadScene(1);
        auto& bot = m_engine->scenes().persistentScene().createObject("Bot").addComponent<BotDriver>();
        bot.content = content;
        bot.roads = std::make_shared<RoadGraph>(content->world);
        for (int i = 0; i < 60 * 5; ++i) m_engine->runFrame(kFrame); // engine on, driving
    }
    ~CareerRun() {
        m_engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_data, ec);
    }
    CareerRun(const CareerRun&) = delete;
    CareerRun& operator=(const CareerRun&) = delete;

    /// Frames paced at 60 a second, as the display would pace them; only the frame's own work is timed.
    void measure(benchmark::State& state, bool withEvent) {
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            const auto start = Clock::now();
            if (withEvent) CustomAnalytics::eventMessage("C_L_" + std::to_string(kCareerLevel));
            m_engine->runFrame(kFrame);
            const auto worked = Clock::now() - start;
            state.SetIterationTime(std::chrono::duration<double>(worked).count());
            std::this_thread::sleep_until(start + std::chrono::duration<double>(kFrame));
        }
    }

private:
    std::filesystem::path m_data;
    std::unique_ptr<Engine> m_engine;
};

void BM_CareerFrameWithEvent(benchmark::State& state) {
    CareerRun run;
    run.measure(state, true);
}
BENCHMARK(BM_CareerFrameWithEvent)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->UseManualTime();

void BM_CareerFrameWithoutEvent(benchmark::State& state) {
    CareerRun run;
    run.measure(state, false);
}
BENCHMARK(BM_CareerFrameWithoutEvent)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->UseManualTime();

} // namespace
} // namespace hh

HH_BENCH_RATIO(BM_CareerFrameWithEvent/iterations:120/manual_time, BM_CareerFrameWithoutEvent/iterations:120/manual_time,
               1.5);
HH_BENCH_MAIN();
