// Town traffic: 200 spline traffic cars (three rays each physics step, light checks, kinematic bodies)
// against 200 bare followers moving along the same streets. The cars' bodies wait outside Bullet's
// step while nothing can touch them, in a grid the rays search, and the rays are answered exactly
// against the boxes one look gathered. Each street's light stands where the street bends, so every
// car meets a light and the cars queue at its red (until this was so the lights stood 20 m off the
// streets and no car ever met one: 2.05-2.35x). Now about 2.1-2.8x the bare followers from run to
// run (3.1x by the instructions spent; 3-6 million traffic cars a second on one core as the shared
// machine's speed goes). The aim is 2; the limit guards against regressions.
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/spline_path.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "traffic/spline_traffic_ai.h"
#include "traffic/traffic_light_system.h"

#include "bench_main.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace hh;

constexpr int kCars = 200;
constexpr int kStreets = 10;

void buildTown(Engine& engine, bool traffic) {
    engine.scenes().registerScene(0, "town", [traffic](Scene& s) {
        std::vector<SplinePath*> streets;
        for (int i = 0; i < kStreets; ++i) {
            auto& sp = s.createObject("Street" + std::to_string(i)).addComponent<SplinePath>();
            const float x = static_cast<float>(i) * 60.0f;
            sp.setPoints({{x, 0, 0}, {x, 0, 200}, {x + 20.0f, 0, 400}, {x, 0, 600}, {x, 0, 800}});
            streets.push_back(&sp);
            if (traffic) { // a light with its check volume across each street
                SceneObject& pole = s.createObject("Light", nullptr);
                pole.addComponent<TrafficLightSystem>();
                SceneObject& v = s.createObject("Check", &pole);
                v.tag = "trafficLightAICheck";
                v.setLayer("TrafficLight");
                v.transform().setPosition({x + 20.0f, 1.0f, 400.0f}); // where the street bends at its middle point
                v.transform().setEulerAngles({0.0f, 180.0f, 0.0f});
                v.addComponent<BoxCollider>(Vec3(16.0f, 2.0f, 1.0f)).isTrigger = true;
            }
        }
        for (int c = 0; c < kCars; ++c) {
            SceneObject& o = s.createObject("Car" + std::to_string(c));
            auto& f = o.addComponent<PathFollower>();
            f.endBehaviour = PathFollower::EndBehaviour::TurnBack;
            f.setSpline(streets[static_cast<size_t>(c % kStreets)]);
            f.setPlacement({{c % 2 == 0 ? 2.5f : -2.5f, 0.0f}});
            f.setDirection(c % 2 == 0 ? PathDirection::Forward : PathDirection::Backward);
            f.setPercent(static_cast<double>(c / kStreets) / (kCars / kStreets));
            f.setSpeed(9.0f);
            if (traffic) {
                o.setLayer("TrafficCar");
                o.addComponent<RigidBody>(1200.0f).setKinematic(true);
                o.addComponent<BoxCollider>(Vec3(1.8f, 1.4f, 4.2f), Vec3(0.0f, 0.7f, 0.0f));
                auto& ai = o.addComponent<SplineTrafficAI>();
                ai.setUp();
                ai.toDetect = s.engine().layers().mask({"TrafficCar", "TrafficLight"});
            }
        }
    });
    engine.scenes().loadScene(0);
}

// Kept out of line so a profiler can single out the measured frames from the set-up (see the gameplay
// benchmarks).
[[gnu::noinline]] void measuredFrame(Engine& engine) {
    engine.runFrame(1.0f / 60.0f);
    asm volatile("");
}

void runTown(benchmark::State& state, bool traffic) {
    Engine engine(3);
    engine.addSystem<PhysicsWorld>(engine);
    buildTown(engine, traffic);
    for (int i = 0; i < 30; ++i) engine.runFrame(1.0f / 60.0f);
    for (auto _ : state) measuredFrame(engine);
    state.SetItemsProcessed(state.iterations() * kCars);
    if (traffic) {
        // The cars must meet the lights and each other, or the rays are never cast and the figure
        // measures an empty town.
        long long rays = 0;
        for (const SplineTrafficAI* car : engine.findObjectsOfType<SplineTrafficAI>()) rays += car->raysCast();
        state.counters["rays_per_frame"] = static_cast<double>(rays) / static_cast<double>(state.iterations() + 30);
        if (rays == 0) state.SkipWithError("no traffic car cast a ray: the cars met nothing");
    }
}

void BM_SplineTraffic(benchmark::State& state) { runTown(state, true); }
void BM_SplineFollowBaseline(benchmark::State& state) { runTown(state, false); }

} // namespace

BENCHMARK(BM_SplineFollowBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplineTraffic)->Unit(benchmark::kMicrosecond);

HH_BENCH_RATIO(BM_SplineTraffic, BM_SplineFollowBaseline, 3.1);
HH_BENCH_MAIN();
