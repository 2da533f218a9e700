// Frame cost of the OpenGL renderer at 1280x720 on whatever OpenGL the machine has (in CI: Mesa
// llvmpipe through SDL's offscreen driver): a town of about 3,000 buildings with streets, lane stripes,
// street lamps and a bus driving through it, at each quality level, against the same town drawn the
// plain way (every item in view drawn whole, nothing culled behind buildings, no levels of detail, the
// shadow map drawn from scratch every frame). The empty sky is measured too, as what a frame costs
// with nothing in it.
#include "bench_main.h"

#include "platform/app/windowed_host.h"
#include "platform/cameras/camera.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/render/display.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace hh {
namespace {

constexpr int kBlocks = 28;          // blocks along each side of the town
constexpr float kBlockPitch = 20.0f; // a 12 m block and an 8 m street
constexpr float kStreet = 8.0f;

/// Drives the camera down the main street at a bus's pace, round and round.
class Drive : public Component {
public:
    void update() override {
        Vec3 p = transform().position();
        p.z += 12.0f * engine().time().deltaTime();
        if (p.z > kBlocks * kBlockPitch * 0.5f) p.z = -kBlocks * kBlockPitch * 0.5f;
        transform().setPosition(p);
    }
};

Material& material(Engine& e, const std::string& name, const Vec4& color) {
    Material& m = e.assets().get<Material>(name);
    m.color = color;
    return m;
}

void shape(Scene& s, MeshShape kind, const Vec3& at, const Vec3& size, Material& m, SceneObject* parent = nullptr) {
    SceneObject& o = s.createObject("Shape", parent);
    o.transform().setLocalPosition(at);
    auto& r = o.addComponent<MeshRenderer>();
    r.shape = kind;
    r.size = size;
    r.sharedMaterial = Ref<Material>(m);
}

int buildTown(Scene& s) {
    Engine& e = s.engine();
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> height(6.0f, 30.0f), tint(0.5f, 0.9f);
    Material* walls[6];
    for (int i = 0; i < 6; ++i) walls[i] = &material(e, "Wall" + std::to_string(i), {tint(rng), tint(rng), tint(rng), 1});
    Material& road = material(e, "Road", {0.22f, 0.22f, 0.24f, 1});
    road.stripeSpacing = kStreet * 0.5f;
    road.stripeColor = Vec4(0.95f, 0.95f, 0.9f, 1);
    Material& pole = material(e, "Pole", {0.3f, 0.3f, 0.32f, 1});
    Material& bulb = material(e, "Bulb", {1, 0.9f, 0.7f, 1});
    bulb.emission = Vec3(1.0f, 0.85f, 0.6f);

    const float size = kBlocks * kBlockPitch;
    shape(s, MeshShape::Plane, {0, 0, 0}, {size + 200, 1, size + 200}, material(e, "Grass", {0.3f, 0.45f, 0.28f, 1}));
    int buildings = 0;
    for (int bx = 0; bx < kBlocks; ++bx) {
        for (int bz = 0; bz < kBlocks; ++bz) {
            const Vec3 corner(-size * 0.5f + bx * kBlockPitch + kStreet * 0.5f, 0, -size * 0.5f + bz * kBlockPitch + kStreet * 0.5f);
            for (int q = 0; q < 4; ++q) { // four buildings a block
                const float h = height(rng);
                const Vec3 at = corner + Vec3((q % 2) * 6.0f + 3.0f, h * 0.5f, (q / 2) * 6.0f + 3.0f);
                shape(s, MeshShape::Box, at, {5.5f, h, 5.5f}, *walls[(bx + bz + q) % 6]);
                ++buildings;
            }
        }
    }
    for (int i = 0; i <= kBlocks; ++i) {
        const float c = -size * 0.5f + i * kBlockPitch;
        shape(s, MeshShape::Plane, {c, 0.02f, 0}, {kStreet, 1, size}, road);
        SceneObject& cross = s.createObject("Street");
        cross.transform().setPosition({0, 0.03f, c});
        cross.transform().setEulerAngles({0, 90, 0});
        auto& r = cross.addComponent<MeshRenderer>();
        r.shape = MeshShape::Plane;
        r.size = {kStreet, 1, size};
        r.sharedMaterial = Ref<Material>(road);
    }
    // Street lamps along the main street, every other block.
    for (int i = 0; i < kBlocks; i += 2) {
        const float z = -size * 0.5f + i * kBlockPitch + kStreet;
        SceneObject& lamp = s.createObject("Lamp");
        lamp.transform().setPosition({kStreet * 0.5f, 0, z});
        shape(s, MeshShape::Cylinder, {0, 3, 0}, {6, 0.2f, 0.2f}, pole, &lamp);
        shape(s, MeshShape::Sphere, {0, 6.2f, 0}, {0.5f, 0.5f, 0.5f}, bulb, &lamp);
        SceneObject& light = s.createObject("LampLight", &lamp);
        light.transform().setLocalPosition({0, 6, 0});
        auto& l = light.addComponent<Light>();
        l.range = 14.0f;
        l.color = Vec3(1.0f, 0.85f, 0.6f);
    }
    SceneObject& sun = s.createObject("Sun");
    sun.transform().setEulerAngles({45, 30, 0});
    auto& l = sun.addComponent<Light>();
    l.type = LightType::Directional;
    l.castShadows = true;

    // The player's bus ahead of the camera, and the camera that follows the street.
    SceneObject& cam = s.createObject("Camera");
    cam.transform().setPosition({0, 4, -size * 0.5f});
    cam.transform().setEulerAngles({8, 0, 0});
    cam.addComponent<Camera>();
    cam.addComponent<Drive>();
    SceneObject& bus = s.createObject("Bus", &cam);
    bus.transform().setLocalPosition({0, -2.5f, 12});
    shape(s, MeshShape::Box, {0, 1.7f, 0}, {2.5f, 3, 12}, material(e, "BusPaint", {0.9f, 0.6f, 0.1f, 1}), &bus);
    for (float x : {-1.25f, 1.25f})
        for (float z : {-4.0f, 4.0f}) shape(s, MeshShape::Cylinder, {x, 0.5f, z}, {0.4f, 1, 1}, pole, &bus);
    return buildings;
}

enum class Drawing { Optimised, Plain, CachedSharp, UncachedSharp };

void renderFrames(benchmark::State& state, bool town, int quality, ShadowQuality shadows, Drawing drawing = Drawing::Optimised) {
    Engine engine(1);
    Device& device = engine.addSystem<Device>(engine.log());
    engine.addSystem<Display>();
    device.setQualityLevel(quality);
    device.setShadows(shadows);
    device.setVSyncCount(0);
    int buildings = 0;
    engine.scenes().registerScene(0, "bench", [&](Scene& s) {
        if (town) {
            buildings = buildTown(s);
        } else {
            s.createObject("Camera").addComponent<Camera>();
        }
    });
    engine.scenes().loadScene(0);
    WindowOptions options;
    options.frameSeconds = 1.0f / 60.0f;
    options.frameRateCap = 0;
    WindowedHost host(engine, options);
    if (!host.open()) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    host.renderer()->setPlainDrawing(drawing == Drawing::Plain);
    if (drawing == Drawing::UncachedSharp) host.renderer()->setShadowCache(false);
    // The shadow map's share of the frame, without the edge smoothing that costs as much again.
    if (drawing == Drawing::CachedSharp || drawing == Drawing::UncachedSharp) host.renderer()->setEdgeSmoothing(false);
    for (int i = 0; i < 5; ++i) host.frame(); // shaders compile on first use
    glFinish();
    for (auto _ : state) {
        host.frame();
        glFinish();
    }
    const auto& stats = host.renderer()->stats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["buildings"] = buildings;
    state.counters["drawn"] = stats.instances;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["casters"] = stats.shadowCasters;
    state.counters["occluded"] = stats.occluded;
    state.counters["moving_casters"] = stats.movingShadowCasters;
    state.counters["shadow_redraws"] = static_cast<double>(host.renderer()->shadowRedraws());
}

void BM_SkyOnly(benchmark::State& s) { renderFrames(s, false, 1, ShadowQuality::HardOnly); }
void BM_TownLowest(benchmark::State& s) { renderFrames(s, true, 0, ShadowQuality::HardOnly); }
void BM_TownHardShadows(benchmark::State& s) { renderFrames(s, true, 1, ShadowQuality::HardOnly); }
void BM_TownBest(benchmark::State& s) { renderFrames(s, true, 2, ShadowQuality::All); }
// The same town without the edge smoothing, with the cached shadow map and with every shadow caster
// drawn into the map every frame, as without the cache.
void BM_TownHardShadowsCached(benchmark::State& s) { renderFrames(s, true, 1, ShadowQuality::HardOnly, Drawing::CachedSharp); }
void BM_TownHardShadowsUncached(benchmark::State& s) {
    renderFrames(s, true, 1, ShadowQuality::HardOnly, Drawing::UncachedSharp);
}
// The same towns drawn the plain way.
void BM_TownLowestPlain(benchmark::State& s) { renderFrames(s, true, 0, ShadowQuality::HardOnly, Drawing::Plain); }
void BM_TownHardShadowsPlain(benchmark::State& s) { renderFrames(s, true, 1, ShadowQuality::HardOnly, Drawing::Plain); }
void BM_TownBestPlain(benchmark::State& s) { renderFrames(s, true, 2, ShadowQuality::All, Drawing::Plain); }
BENCHMARK(BM_SkyOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TownLowest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TownHardShadows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TownBest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TownHardShadowsCached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TownHardShadowsUncached)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TownLowestPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TownHardShadowsPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TownBestPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace hh

// Each town frame against the same town drawn the plain way in the same run (llvmpipe in CI).
HH_BENCH_RATIO(BM_TownLowest/real_time, BM_TownLowestPlain/real_time, 0.8);
HH_BENCH_RATIO(BM_TownHardShadows/real_time, BM_TownHardShadowsPlain/real_time, 0.9);
HH_BENCH_RATIO(BM_TownBest/real_time, BM_TownBestPlain/real_time, 0.8);
// The cached shadow map of the still town against every caster drawn every frame, as the camera drives.
HH_BENCH_RATIO(BM_TownHardShadowsCached/real_time, BM_TownHardShadowsUncached/real_time, 1.0);

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0); // no window on the desktop
    // The repetitions of the frames and their baselines taken in turn, in a random order, rather than
    // each benchmark's one after the other: a shared machine's speed drifts within the run, and a
    // ratio of two medians taken a minute apart would measure the drift.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    return hh::bench::runAndReport(static_cast<int>(args.size()), args.data());
}
