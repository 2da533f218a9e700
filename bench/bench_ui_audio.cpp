// Costs of the interface and audio layers, each as a ratio against a baseline measured in the same
// run: listing a menu's widgets and hit testing against one plain pass over the scene, rendering a
// mixer voice against copying the same audio, making the game's clips (at build time) against naive
// synthesis, and what a scene start pays for them now against making them.
#include "bench_main.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_synth.h"
#include "platform/audio/game_clips.h"
#include "platform/audio/voice_render.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace hh;

/// A menu-sized interface (4 canvases of 12 panels with 6 labelled buttons each: about 900 widgets)
/// in a scene that also holds 3000 objects of road and traffic with no interface at all.
struct MenuScene {
    Engine engine{1};
    UiSystem* ui = nullptr;
    MenuScene() {
        ui = &engine.addSystem<UiSystem>(engine);
        engine.scenes().registerScene(0, "menu", [](Scene& s) {
            for (int i = 0; i < 3000; ++i)
                s.createObject("Road" + std::to_string(i));
            for (int c = 0; c < 4; ++c) {
                auto& canvas = s.createObject("Canvas" + std::to_string(c)).addComponent<Canvas>();
                canvas.sortOrder = c;
                for (int p = 0; p < 12; ++p) {
                    auto& panel = s.createObject("Panel" + std::to_string(p), &canvas.sceneObject())
                                      .addComponent<RectTransform>();
                    panel.stretch(20.0f);
                    panel.sceneObject().addComponent<Image>();
                    panel.sceneObject().setActive(p % 3 == 0);
                    for (int b = 0; b < 6; ++b) {
                        auto& rt = s.createObject("Button" + std::to_string(b), &panel.sceneObject())
                                       .addComponent<RectTransform>();
                        rt.place(Vec2{0.5f}, Vec2{0.5f}, Vec2{-500.0f + 200.0f * b, 0.0f}, Vec2{180.0f, 90.0f});
                        rt.sceneObject().addComponent<Image>();
                        rt.sceneObject().addComponent<Button>();
                        auto& label = s.createObject("Label", &rt.sceneObject()).addComponent<RectTransform>();
                        label.stretch(5.0f);
                        label.sceneObject().addComponent<Text>().text = "Play";
                    }
                }
            }
        });
        engine.scenes().loadScene(0);
    }
};

void BM_SceneWalkBaseline(benchmark::State& state) {
    MenuScene m;
    for (auto _ : state) {
        size_t n = 0;
        for (Scene* s : m.engine.scenes().allScenes())
            for (const auto& o : s->objects())
                n += o->getComponent<Component>() != nullptr;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_SceneWalkBaseline);

void BM_ListWidgets(benchmark::State& state) {
    MenuScene m;
    size_t count = 0;
    for (auto _ : state) {
        auto w = m.ui->widgets();
        count = w.size();
        benchmark::DoNotOptimize(w.data());
    }
    state.counters["widgets"] = static_cast<double>(count);
}
BENCHMARK(BM_ListWidgets);

void BM_HitTest(benchmark::State& state) {
    MenuScene m;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.ui->hitTest(Vec2{640.0f, 360.0f}));
}
BENCHMARK(BM_HitTest);

constexpr size_t kBuffer = 1024;

void BM_CopyAudioBaseline(benchmark::State& state) {
    std::vector<std::int16_t> clip(22050 * 2), out(kBuffer * 2);
    size_t at = 0;
    for (auto _ : state) {
        std::memcpy(out.data(), clip.data() + at, out.size() * sizeof(std::int16_t));
        at = (at + out.size()) % (clip.size() - out.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CopyAudioBaseline);

void BM_RenderVoice(benchmark::State& state) {
    Assets assets;
    const AudioClip& hum = *gameClip(assets, GameClips::kEngineHum);
    VoiceRender v;
    v.begin(hum.samples().data(), hum.samples().size(), 22050.0 / 44100.0, 0.8f, 1.37f, true);
    std::vector<std::int16_t> out(kBuffer * 2);
    for (auto _ : state) {
        v.renderStereo(out.data(), kBuffer);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBuffer));
}
BENCHMARK(BM_RenderVoice);

constexpr size_t kSynthSamples = 22050 * 30; // about as many note samples as the game's clips hold

void BM_NaiveSynthBaseline(benchmark::State& state) {
    std::vector<float> s(kSynthSamples);
    for (auto _ : state) {
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = static_cast<double>(i) / 22050.0;
            s[i] = static_cast<float>(std::sin(6.283185307179586 * 220.0 * t) +
                                      0.5 * std::sin(6.283185307179586 * 440.0 * t));
        }
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_NaiveSynthBaseline)->Unit(benchmark::kMillisecond);

// What a scene start paid when it made its clips itself; now the build's step.
void BM_SynthesizeGameClips(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view name : GameClips::kAll)
            benchmark::DoNotOptimize(synthesizeGameClip(name).data());
    }
}
BENCHMARK(BM_SynthesizeGameClips)->Unit(benchmark::kMillisecond);

// What a scene start pays: every clip put in a fresh engine's assets.
void BM_GameClipsAtSceneStart(benchmark::State& state) {
    for (auto _ : state) {
        Assets assets;
        addGameClips(assets);
        benchmark::DoNotOptimize(&assets);
    }
}
BENCHMARK(BM_GameClipsAtSceneStart)->Unit(benchmark::kMillisecond);

} // namespace

// A menu's widgets listed and hit-tested against one plain pass over the scene's objects; a mixer voice
// against copying its samples; the game's clips against naive synthesis of as much sound; a scene
// start's clips against synthesising them.
HH_BENCH_RATIO(BM_ListWidgets, BM_SceneWalkBaseline, 50.0);
HH_BENCH_RATIO(BM_HitTest, BM_SceneWalkBaseline, 50.0);
HH_BENCH_RATIO(BM_RenderVoice, BM_CopyAudioBaseline, 120.0);
HH_BENCH_RATIO(BM_SynthesizeGameClips, BM_NaiveSynthBaseline, 3.0);
HH_BENCH_RATIO(BM_GameClipsAtSceneStart, BM_SynthesizeGameClips, 0.01);
HH_BENCH_MAIN();
