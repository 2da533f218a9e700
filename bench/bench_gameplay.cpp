// What a frame of the gameplay scene costs against its physics alone: a career level with the bot
// driving, against the same scene's Bullet world stepped as often as the frame steps it; and the same
// level with the town's traffic against it without.
#include "bench_main.h"

#include "autoplay/bot_driver.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "program/game_setup.h"
#include "progress/prefs_manager.h"
#include "scenes/game_scenes.h"

#include <btBulletDynamicsCommon.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace hh {
namespace {

constexpr int kCareerLevel = 7;
constexpr float kFrame = 1.0f / 60.0f;

/// The gameplay scene of a career level, driven for a while so the bot is under way.
std::unique_ptr<Engine> careerScene(const std::filesystem::path& data, bool traffic = false) {
    auto engine = std::make_unique<Engine>(3);
    engine->addSystem<PreferenceStore>(engine->log()).openInMemory();
    const auto contentDir = defaultContentDir();
    addGameSystems(*engine, data, contentDir);
    auto content = std::make_shared<GameContent>(loadContent(contentDir));
    content->townTraffic = traffic; // the town itself is there either way
    registerGameScenes(*engine, *content);
    PrefsManager::SetSelectedLevel(kCareerLevel);
    engine->scenes().loadScene(1);
    auto& bot = engine->scenes().persistentScene().createObject("Bot").addComponent<BotDriver>();
    bot.content = content;
    bot.roads = std::make_shared<RoadGraph>(content->world);
    for (int i = 0; i < 60 * 15; ++i) engine->runFrame(kFrame); // engine on, driving
    return engine;
}

std::filesystem::path scratch() {
    auto p = std::filesystem::temp_directory_path() / ("heavyhaul-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    return p;
}

// Kept out of line so a profiler can single out the measured frames from the set-up; the empty asm after
// the call keeps it from becoming a jump, which would leave this frame off the call stack.
[[gnu::noinline]] void measuredFrame(Engine& engine) {
    engine.runFrame(kFrame);
    asm volatile("");
}

void BM_GameplayFrameCareer(benchmark::State& state) {
    const auto data = scratch();
    auto engine = careerScene(data);
    for (auto _ : state) measuredFrame(*engine);
    engine.reset();
    std::filesystem::remove_all(data);
}
// Ten seconds of driving right after the set-up, the same window for each benchmark, so that both
// measure the bus under way (left alone long enough it would finish the level, or roll to a stop).
constexpr int kFrames = 600;
BENCHMARK(BM_GameplayFrameCareer)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void BM_GameplayFrameCareerTraffic(benchmark::State& state) {
    const auto data = scratch();
    auto engine = careerScene(data, true);
    for (auto _ : state) measuredFrame(*engine);
    engine.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_GameplayFrameCareerTraffic)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

[[gnu::noinline]] void measuredPhysics(btDiscreteDynamicsWorld& world, double& gathered) {
    gathered += kFrame;
    while (gathered + 1e-7 >= 0.02) {
        gathered -= 0.02;
        world.stepSimulation(0.02f, 0);
    }
}

void BM_GameplayPhysicsOnly(benchmark::State& state) {
    const auto data = scratch();
    auto engine = careerScene(data);
    btDiscreteDynamicsWorld& world = engine->system<PhysicsWorld>().bulletWorld();
    // The same cadence as the frames: a 0.02 s step whenever a frame's time has gathered one.
    double gathered = 0.0;
    for (auto _ : state) measuredPhysics(world, gathered);
    engine.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_GameplayPhysicsOnly)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

// The engine's physics system alone (transform sync, contacts, wheels) at the same cadence.
void BM_GameplayPhysicsSystemOnly(benchmark::State& state) {
    const auto data = scratch();
    auto engine = careerScene(data);
    PhysicsWorld& world = engine->system<PhysicsWorld>();
    double gathered = 0.0;
    for (auto _ : state) {
        gathered += kFrame;
        while (gathered + 1e-7 >= 0.02) {
            gathered -= 0.02;
            world.fixedStep(0.02f);
        }
    }
    engine.reset();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_GameplayPhysicsSystemOnly)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

} // namespace
} // namespace hh

// Reads 1.39-1.54 from run to run (the frame 9.5-10 us, its Bullet steps 6.7-6.9 us): a limit of 1.5
// sat inside that noise.
HH_BENCH_RATIO(BM_GameplayFrameCareer/iterations:600, BM_GameplayPhysicsOnly/iterations:600, 1.65);
// The aim is 1.5; the limit guards today's cost until it is met: about 1.9-2.1x (1.89x by the
// instructions spent; 2.5x before), some 29 cars live near the bus of the town's 272, each moved
// (rounding its corners), looking ahead and filed for the rays, and the bot looking out for them. A
// tenth of the difference is the traffic's scene without its cars (light poles and volumes in the
// bus's rays, the lights' cycles).
HH_BENCH_RATIO(BM_GameplayFrameCareerTraffic/iterations:600, BM_GameplayFrameCareer/iterations:600, 2.6);
HH_BENCH_MAIN();
