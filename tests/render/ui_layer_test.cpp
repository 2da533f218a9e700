// The interface's cached layer in a real window: a widget that changes shows its new look at once,
// only the part of the screen around it is drawn again, and a frame in which nothing changed draws
// nothing again yet still shows the whole interface.
#include "fixtures/engine_fixture.h"
#include "fixtures/render_scene.h"
#include "fixtures/temp_dir.h"

#include "platform/app/windowed_host.h"
#include "platform/device/device.h"
#include "platform/render/display.h"
#include "platform/render/ui_layer.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

#include <cstdlib>
#include <functional>

namespace hh::test {
namespace {

/// Runs a function at the start of the given frames (counting from 1).
class OnFrames : public Component {
public:
    explicit OnFrames(std::function<void(int)> fn) : m_fn(std::move(fn)) {}
    // The counter goes up before the call, so the first update passes 1.
    void update() override { m_fn(++m_frame); }

private:
    std::function<void(int)> m_fn;
    int m_frame = 0;
};

class UiLayerTest : public EngineTest {
protected:
    UiLayerTest() {
        // SDL reads this variable when its video part starts, so it has to be set before a window
        // is opened. The last argument replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine->addSystem<Device>(engine->log());
        engine->addSystem<Display>();
        engine->addSystem<UiSystem>(*engine);
        engine->addSystem<UiPainter>(*engine);
    }
    ::hh::Image& panel(Scene& s, Component& canvas, const std::string& name, Vec2 pos, const Vec4& color) {
        auto& rt = s.createObject(name, &canvas.sceneObject()).addComponent<RectTransform>();
        // With both points at 0.5, the position is an offset from the canvas centre to the panel's
        // centre.
        rt.place(Vec2{0.5f}, Vec2{0.5f}, pos, Vec2{300.0f, 200.0f});
        auto& img = rt.sceneObject().addComponent<::hh::Image>();
        img.color = color;
        return img;
    }
    /// Draws `frames` frames, then returns the last one's screenshot; `host` is what drew them.
    Image run(int frames, const std::function<void(const WindowedHost&)>& afterwards) {
        WindowOptions options;
        // Length and step are given in the same unit so that the run comes out as a number of
        // frames: 6 frames are 0.1 s in steps of 1/60 s.
        options.seconds = frames / 60.0;
        options.frameSeconds = 1.0f / 60.0f;
        options.screenshot = dir.path() / "layer.png";
        WindowedHost host(*engine, options);
        if (!host.open()) {
            // A fatal FAIL would return without a value, which this function cannot do, so the
            // failure is recorded and an empty image returned.
            ADD_FAILURE() << "no offscreen OpenGL 3.3 window";
            return {};
        }
        host.run();
        // The host is a local object, so whatever a test wants to know about its layer has to be
        // read here, before the host is destroyed.
        afterwards(host);
        return loadPng(options.screenshot);
    }
    TempDir dir;
};

TEST_F(UiLayerTest, AChangedWidgetShowsAtOnceAndOnlyItsPartOfTheScreenIsDrawnAgain) {
    const Vec4 red{0.9f, 0.1f, 0.1f, 1.0f}, blue{0.1f, 0.2f, 0.9f, 1.0f}, green{0.1f, 0.8f, 0.2f, 1.0f};
    ::hh::Image* changing = nullptr;
    ::hh::Image* still = nullptr;
    const int frames = 6;
    loadScene(0, [&](Scene& s) {
        buildRenderTestScene(s);
        auto& canvas = s.createObject("Canvas").addComponent<Canvas>();
        changing = &panel(s, canvas, "Changing", {-500.0f, 0.0f}, red);
        still = &panel(s, canvas, "Still", {500.0f, 0.0f}, blue);
        // The callback captures by reference and runs later, inside run(). The pointers and the
        // frame count are locals of the test body, which outlive that call.
        s.createObject("Script").addComponent<OnFrames>([&](int frame) {
            if (frame == 3) changing->color = green;  // then stands still for a frame
            // A layer that lagged one frame behind would still show green in the screenshot, which
            // is taken of this frame.
            if (frame == frames) changing->color = red; // and changes back on the last
        });
    });
    const Image shot = run(frames, [&](const WindowedHost& host) {
        ASSERT_TRUE(host.uiLayer());
        // The count must be exact: one frame more and the last would be a still one, with nothing
        // redrawn to measure.
        ASSERT_EQ(host.runSoFar().frames, static_cast<std::uint64_t>(frames));
        const UiLayer::Redrawn r = host.uiLayer()->lastRedrawn();
        const UiRect a = changing->getComponent<RectTransform>()->screenRect();
        const UiRect b = still->getComponent<RectTransform>()->screenRect();
        // The redrawn part must span the changed panel from side to side and stop short of the
        // other. In canvas units the panels reach from -650 to -350 and from 350 to 650, so there
        // is a wide gap between them.
        EXPECT_LE(r.x, static_cast<int>(a.x));
        EXPECT_GE(r.x + r.width, static_cast<int>(a.x + a.width));
        EXPECT_LT(r.x + r.width, static_cast<int>(b.x)) << "the panel that did not change is not drawn again";
    });
    const UiRect a = changing->getComponent<RectTransform>()->screenRect();
    const UiRect b = still->getComponent<RectTransform>()->screenRect();
    const Vec3 left = shot.at(static_cast<int>(a.x + a.width / 2), static_cast<int>(a.y + a.height / 2));
    const Vec3 right = shot.at(static_cast<int>(b.x + b.width / 2), static_cast<int>(b.y + b.height / 2));
    // Pixels run from 0 to 255, so 0.9 and 0.1 become about 230 and 26. Green would have these two
    // channels the other way round, well beyond the margin of 100.
    EXPECT_GT(left.x, left.y + 100) << "red again on the last frame, not the green of the cache";
    EXPECT_GT(right.z, right.x + 100) << "the still panel is still shown";
}

TEST_F(UiLayerTest, AFrameInWhichNothingChangedDrawsNothingAgainYetShowsTheInterface) {
    ::hh::Image* still = nullptr;
    loadScene(0, [&](Scene& s) {
        buildRenderTestScene(s);
        auto& canvas = s.createObject("Canvas").addComponent<Canvas>();
        still = &panel(s, canvas, "Still", {0.0f, 0.0f}, {0.1f, 0.2f, 0.9f, 1.0f});
    });
    const Image shot = run(4, [&](const WindowedHost& host) {
        ASSERT_TRUE(host.uiLayer());
        // Zero width means that nothing was redrawn in the last frame; the earlier frames are
        // there to fill the cache.
        EXPECT_EQ(host.uiLayer()->lastRedrawn().width, 0);
    });
    const UiRect r = still->getComponent<RectTransform>()->screenRect();
    const Vec3 c = shot.at(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
    EXPECT_GT(c.z, c.x + 100) << "the panel drawn from the cache";
}

} // namespace
} // namespace hh::test
