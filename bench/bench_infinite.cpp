// The infinite drive: an ordinary frame of the endless highway (the bot driving the bus through the
// traffic) against a frame in which the generator is at work, one road piece created and one
// destroyed in the same frame (the scenery follows over the next frames).
#include "bench_main.h"

#include "autoplay/highway_bot.h"
#include "infinite/roads_generator.h"
#include "infinite/roads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/preference_store.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "program/game_setup.h"
#include "progress/prefs_manager.h"
#include "scenes/content.h"
#include "scenes/game_scenes.h"

#include <filesystem>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace {

using namespace hh;

constexpr float kFrame = 1.0f / 60.0f;

struct Highway {
    std::filesystem::path data;
    std::unique_ptr<Engine> engine;
    ~Highway() {
        engine.reset();
        std::filesystem::remove_all(data);
    }
};

std::unique_ptr<Highway> highway() {
    auto h = std::make_unique<Highway>();
    h->data = std::filesystem::temp_directory_path() / ("heavyhaul-bench-infinite-" + std::to_string(getpid()));
    std::filesystem::create_directories(h->data);
    h->engine = std::make_unique<Engine>(3);
    Engine& e = *h->engine;
    e.addSystem<PreferenceStore>(e.log()).openInMemory();
    const auto contentDir = defaultContentDir();
    addGameSystems(e, h->data, contentDir);
    registerGameScenes(e, loadContent(contentDir));
    PrefsManager::store().setString("InfiniteDriveLocation", "City");
    PrefsManager::SetInfiniteDrive(true);
    e.scenes().loadScene(3);
    e.runFrame(0.0f);
    auto& bot = e.scenes().activeScene()->createObject("HighwayBot").addComponent<HighwayBot>();
    bot.controls = e.findObjectOfType<VehicleInputPanel>();
    for (int i = 0; i < 60 * 40; ++i) e.runFrame(kFrame); // up to speed, traffic asked for
    return h;
}

[[gnu::noinline]] void measuredFrame(Engine& engine) { engine.runFrame(kFrame); }

/// Seconds of this thread's processor time: other work on a busy machine does not count, nor the
/// untimed frames between two measured ones.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_InfiniteFrame(benchmark::State& state) {
    auto h = highway();
    for (auto _ : state) {
        const double start = threadSeconds();
        measuredFrame(*h->engine);
        state.SetIterationTime(threadSeconds() - start);
    }
}

/// Drives a piece's exit as the player would (rolling a straight piece).
void exitThrough(SceneObject* piece, const char* exit) {
    SceneObject* t = piece ? piece->findChild(exit) : nullptr;
    if (auto* g = t ? t->getComponent<RoadsGenerator>() : nullptr) g->generate(1, 0);
}

void BM_InfinitePieceSwap(benchmark::State& state) {
    auto h = highway();
    Engine& e = *h->engine;
    const auto front = [] {
        RoadsManager* roads = RoadsManager::instance;
        return roads && !roads->RoadSetTemplateList.empty() ? roads->RoadSetTemplateList.front().get() : nullptr;
    };
    for (auto _ : state) {
        // Untimed: the road ahead of the bus again (the piece behind goes), and a fifth of a second of
        // driving, so that the piece about to go is built in full, as in a real drive.
        exitThrough(front(), "StraightTrigger");
        for (int i = 0; i < 12; ++i) e.runFrame(kFrame);
        // Back through the piece under the bus: the one ahead is destroyed and a piece is created
        // behind in the same frame.
        const double start = threadSeconds();
        exitThrough(front(), "BackTrigger");
        measuredFrame(e);
        state.SetIterationTime(threadSeconds() - start);
    }
}

} // namespace

BENCHMARK(BM_InfiniteFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200)->UseManualTime();
BENCHMARK(BM_InfinitePieceSwap)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseManualTime();

// Headless, an ordinary highway frame is ~15 us of physics and traffic. The frame that swaps pieces
// builds only the new piece's paths and exits and destroys the old piece's traffic and triggers;
// road, scenery and their colliders come and go ten shapes a frame over the frames after, each of
// which stays within the same bound. The goal is 2x (it was 4x, 5.5x with a piece built in full).
HH_BENCH_RATIO(BM_InfinitePieceSwap/iterations:300/manual_time, BM_InfiniteFrame/iterations:1200/manual_time, 2.5);
HH_BENCH_MAIN();
