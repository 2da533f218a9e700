// What the menu costs against the gameplay scene on the same engine: an idle menu frame (showroom
// camera orbiting, labels refreshed) against a frame of a career level at its start, and loading
// the menu (the player leaving a level) against loading that level.
#include "bench_main.h"

#include "platform/core/engine.h"
#include "platform/prefs/preference_store.h"
#include "program/game_setup.h"
#include "progress/prefs_manager.h"
#include "scenes/content.h"
#include "scenes/game_scenes.h"

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace hh {
namespace {

constexpr int kCareerLevel = 7;
constexpr float kFrame = 1.0f / 60.0f;

struct Run {
    std::filesystem::path data;
    std::unique_ptr<Engine> engine;

    Run() : data(std::filesystem::temp_directory_path() / ("heavyhaul-bench-menu-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(data);
        engine = std::make_unique<Engine>(3);
        engine->addSystem<PreferenceStore>(engine->log()).openInMemory();
        addGameSystems(*engine, data, defaultContentDir());
        registerGameScenes(*engine, loadContent(defaultContentDir()));
        PrefsManager::SetSelectedLevel(kCareerLevel);
    }
    ~Run() {
        engine.reset();
        std::filesystem::remove_all(data);
    }
    /// Loads a scene and lets it settle for a second.
    void open(int scene) {
        engine->scenes().loadScene(scene);
        for (int i = 0; i < 60; ++i) engine->runFrame(kFrame);
    }
};

[[gnu::noinline]] void measuredFrame(Engine& engine) { engine.runFrame(kFrame); }

void frames(benchmark::State& state, int scene) {
    Run run;
    run.open(scene);
    for (auto _ : state) measuredFrame(*run.engine);
}
void BM_MenuFrame(benchmark::State& state) { frames(state, 0); }
void BM_GameplayFrame(benchmark::State& state) { frames(state, 1); }
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_GameplayFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

void loads(benchmark::State& state, int scene) {
    Run run;
    // Both scenes once first, so that clips and materials made on first use are not counted.
    run.open(0);
    run.open(1);
    for (auto _ : state) {
        state.PauseTiming();
        run.engine->scenes().loadScene(scene == 0 ? 1 : 0);
        state.ResumeTiming();
        run.engine->scenes().loadScene(scene);
        run.engine->runFrame(kFrame); // the scene's first frame, in which everything starts
    }
}
void BM_MenuSceneLoad(benchmark::State& state) { loads(state, 0); }
void BM_GameplaySceneLoad(benchmark::State& state) { loads(state, 1); }
BENCHMARK(BM_MenuSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_GameplaySceneLoad)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace hh

HH_BENCH_RATIO(BM_MenuFrame / iterations : 600, BM_GameplayFrame / iterations : 600, 0.5);
HH_BENCH_RATIO(BM_MenuSceneLoad / iterations : 20, BM_GameplaySceneLoad / iterations : 20, 1.0);
HH_BENCH_MAIN();
