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

void BM_InfiniteFrame(benchmark::State& state) {
    auto h = highway();
    for (auto _ : state) measuredFrame(*h->engine);
}

void BM_InfinitePieceSwap(benchmark::State& state) {
    auto h = highway();
    Engine& e = *h->engine;
    for (auto _ : state) {
        // Half a second of ordinary driving first, so that the piece about to go is built in full, as
        // the pieces of a real drive are when they are retired.
        state.PauseTiming();
        for (int i = 0; i < 30; ++i) e.runFrame(kFrame);
        state.ResumeTiming();
        // Back through the oldest piece (the one driven on): the newest is destroyed and a piece is
        // created in the same frame, and the piece under the bus stays.
        RoadsManager* roads = RoadsManager::instance;
        SceneObject* oldest = roads && !roads->RoadSetTemplateList.empty() ? roads->RoadSetTemplateList.front().get() : nullptr;
        SceneObject* back = oldest ? oldest->findChild("BackTrigger") : nullptr;
        if (auto* g = back ? back->getComponent<RoadsGenerator>() : nullptr) g->generate(1, 0);
        measuredFrame(e);
    }
}

} // namespace

BENCHMARK(BM_InfiniteFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(BM_InfinitePieceSwap)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Headless, an ordinary highway frame is only ~14 us of physics and traffic; building a piece's road,
// colliders and paths and removing the oldest costs about 3 such frames today (4x in all). The goal is
// 2x; the limit guards against the piece swap growing further.
HH_BENCH_RATIO(BM_InfinitePieceSwap/iterations:300, BM_InfiniteFrame/iterations:1200, 6.0);
HH_BENCH_MAIN();
