// What tweens cost per frame: many objects moved by tweens (and by looping sequences) against the
// same motion written by hand in a component's update, measured in the same run.
#include "bench_main.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/tween/tween_system.h"


#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace hh;

// Every runFrame in the set-up and the timed loops gets this same step, so a slow machine doesn't
// move the objects further per frame.
constexpr float kFrame = 1.0f / 60.0f;

/// The motion a looping yoyo move tween gives, by hand.
class Bob : public Component {
public:
    Vec3 from{0.0f}, to{0.0f, 2.0f, 0.0f};
    // Seconds for one leg, out or back, so a full cycle takes twice this. It must not be zero, as
    // update() divides by it.
    float duration = 1.0f;
    float elapsed = 0.0f;
    void update() override {
        elapsed += engine().time().deltaTime();
        // Runs from 0 to 2, and the part above 1 is mirrored into the way back. With a duration of
        // 1, elapsed 1.5 gives cycle 1.5, t 0.5 and k 0.75, so the default rise of 2 stands at
        // 1.5.
        const float cycle = std::fmod(elapsed, 2.0f * duration) / duration;
        const float t = cycle <= 1.0f ? cycle : 2.0f - cycle;
        const float k = 1.0f - (1.0f - t) * (1.0f - t);
        transform().setPosition(from + (to - from) * k);
    }
};

struct World {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(1);
    // Must stay declared after engine: members initialise in declaration order, and this one
    // dereferences it.
    TweenSystem& tweens = engine->addSystem<TweenSystem>(*engine);
    Scene* scene = nullptr;

    explicit World(int objects, const std::function<void(World&, SceneObject&, int)>& setUp) {
        engine->scenes().registerScene(0, "bench", [](Scene&) {});
        scene = engine->scenes().loadScene(0);
        // Runs once the scene is loaded and tweens is bound, so setUp may use both.
        for (int i = 0; i < objects; ++i) setUp(*this, scene->createObject("moved"), i);
        // One frame before timing keeps first-frame work out of the measured loop.
        engine->runFrame(kFrame);
    }
};

void BM_HandWrittenMotion(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)), [](World&, SceneObject& o, int i) {
        auto& b = o.addComponent<Bob>();
        b.from = Vec3(static_cast<float>(i), 0.0f, 0.0f);
        b.to = b.from + Vec3(0.0f, 2.0f, 0.0f);
    });
    for (auto _ : state) w.engine->runFrame(kFrame);
}

void BM_MoveTweens(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)), [](World& w, SceneObject& o, int i) {
        o.transform().setPosition(Vec3(static_cast<float>(i), 0.0f, 0.0f));
        w.tweens.move(o.transform(), Vec3(static_cast<float>(i), 2.0f, 0.0f), 1.0f).setLoops(-1, LoopType::Yoyo);
    });
    for (auto _ : state) w.engine->runFrame(kFrame);
}

void BM_LoopingSequences(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)), [](World& w, SceneObject& o, int i) {
        o.transform().setPosition(Vec3(static_cast<float>(i), 0.0f, 0.0f));
        Sequence s = w.tweens.sequence();
        // One pass lasts 0.5 + 0.25 + 0.5 = 1.25 s, or 75 frames.
        s.append(w.tweens.move(o.transform(), Vec3(static_cast<float>(i), 2.0f, 0.0f), 0.5f))
            .appendInterval(0.25f)
            .append(w.tweens.scale(o.transform(), 1.5f, 0.5f))
            .setLoops(-1, LoopType::Restart);
    });
    for (auto _ : state) w.engine->runFrame(kFrame);
}

// The argument reaches the benchmark as state.range(0) and ends its name as "/1000", which the
// ratios below must match.
BENCHMARK(BM_HandWrittenMotion)->Arg(1000);
BENCHMARK(BM_MoveTweens)->Arg(1000);
BENCHMARK(BM_LoopingSequences)->Arg(1000);

} // namespace

// Per frame, against the same motion written by hand.
HH_BENCH_RATIO(BM_MoveTweens/1000, BM_HandWrittenMotion/1000, 2.0);
HH_BENCH_RATIO(BM_LoopingSequences/1000, BM_HandWrittenMotion/1000, 4.0);
HH_BENCH_MAIN();
