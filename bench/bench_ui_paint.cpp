// What painting the gameplay interface costs per frame: the painter on the heads-up display of a career
// level (listing the widgets, panels, buttons, icons and labels), against as many plain rectangles
// added to an ImGui draw list as the display has shown widgets, in the same run.
#include "bench_main.h"

#include "platform/core/engine.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/display.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/ui_system.h"
#include "program/game_setup.h"
#include "progress/prefs_manager.h"
#include "scenes/content.h"
#include "scenes/game_scenes.h"

#include <imgui.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace hh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// The gameplay scene under way, an ImGui context with the window host's fonts, and a draw list that
/// each measured frame starts afresh.
struct HudScene {
    std::filesystem::path data = std::filesystem::temp_directory_path() / ("heavyhaul-bench-ui-" + std::to_string(getpid()));
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(3);
    ImGuiContext* context = nullptr;
    std::unique_ptr<ImDrawList> list;

    HudScene() {
        std::filesystem::create_directories(data);
        engine->addSystem<PreferenceStore>(engine->log()).openInMemory();
        addGameSystems(*engine, data, defaultContentDir());
        registerGameScenes(*engine, loadContent(defaultContentDir()));
        PrefsManager::SetSelectedLevel(7);
        engine->scenes().loadScene(1);
        for (int i = 0; i < 60; ++i) engine->runFrame(kFrame); // past the loading screen

        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280.0f, 720.0f);
        io.DeltaTime = kFrame;
        const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (std::filesystem::exists(font)) {
            io.Fonts->AddFontFromFileTTF(font, Display::kFontPixels);
            ImFontConfig large;
            large.OversampleH = 1;
            io.Fonts->AddFontFromFileTTF(font, 72.0f, &large);
        } else {
            io.Fonts->AddFontDefault();
        }
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame(); // sets up the draw lists' shared data (fonts, white pixel, screen clip)
        list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    }
    ~HudScene() {
        list.reset();
        ImGui::EndFrame();
        ImGui::DestroyContext(context);
        engine.reset();
        std::filesystem::remove_all(data);
    }
    void beginList() {
        list->_ResetForNewFrame();
        list->PushTextureID(ImGui::GetIO().Fonts->TexID);
        list->PushClipRectFullScreen();
    }
};

void BM_PaintGameplayHud(benchmark::State& state) {
    HudScene s;
    UiPainter painter(*s.engine);
    int widgets = 0;
    for (const UiWidgetInfo& w : s.engine->system<UiSystem>().widgets()) widgets += w.shown;
    for (auto _ : state) {
        s.beginList();
        painter.paint(*s.list);
        benchmark::DoNotOptimize(s.list->VtxBuffer.Data);
    }
    state.counters["shown_widgets"] = widgets;
    state.counters["vertices"] = s.list->VtxBuffer.Size;
}
BENCHMARK(BM_PaintGameplayHud)->Unit(benchmark::kMicrosecond);

// The part of the painter's frame that is the interface system's listing of its widgets.
void BM_ListGameplayWidgets(benchmark::State& state) {
    HudScene s;
    const UiSystem& ui = s.engine->system<UiSystem>();
    for (auto _ : state) benchmark::DoNotOptimize(ui.widgets());
}
BENCHMARK(BM_ListGameplayWidgets)->Unit(benchmark::kMicrosecond);

void BM_PlainRectanglesBaseline(benchmark::State& state) {
    HudScene s;
    std::vector<UiRect> rects;
    for (const UiWidgetInfo& w : s.engine->system<UiSystem>().widgets())
        if (w.shown) rects.push_back(w.rect);
    for (auto _ : state) {
        s.beginList();
        for (const UiRect& r : rects)
            s.list->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), IM_COL32(30, 35, 45, 200));
        benchmark::DoNotOptimize(s.list->VtxBuffer.Data);
    }
    state.counters["vertices"] = s.list->VtxBuffer.Size;
}
BENCHMARK(BM_PlainRectanglesBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace hh

// The painter's frame is the listing of the widgets (BM_ListGameplayWidgets: down the interface trees
// of the known canvases) and the drawing of panels, icons and text, some 5,700 vertices against 180.
HH_BENCH_RATIO(BM_PaintGameplayHud, BM_PlainRectanglesBaseline, 250.0);
HH_BENCH_MAIN();
