// The interface hook as the interface code uses it, and a headless run that draws nothing and
// needs no window.
#include "fixtures/engine_fixture.h"
#include "fixtures/render_scene.h"
#include "fixtures/temp_dir.h"

#include "platform/device/device.h"
#include "platform/render/display.h"
#include "platform/render/renderer.h"

#include <SDL.h>

namespace hh::test {
namespace {

// Tests the list of interface drawers kept by Display and a run with NullRenderer. A drawer is a
// callback tied to an owning component, and drawInterface calls those whose owner is active. The
// headless test runs the same scene setup and frames but expects no drawer to be called.
class DisplayTest : public EngineTest {
protected:
    DisplayTest() : display(engine->addSystem<Display>()) { engine->addSystem<Device>(engine->log()); }
    Display& display;
};

TEST_F(DisplayTest, DrawersRunInOrderWhileTheirOwnerIsLiveAndAreForgottenWithIt) {
    Component *hud = nullptr, *menu = nullptr;
    SceneObject* menuObject = nullptr;
    loadScene(0, [&](Scene& s) {
        hud = &s.createObject("Hud").addComponent<Component>();
        menuObject = &s.createObject("Menu");
        menu = &menuObject->addComponent<Component>();
    });
    std::vector<std::string> drawn;
    display.addDrawer(*hud, [&] { drawn.push_back("hud"); });
    display.addDrawer(*menu, [&] {
        // The count is 2 until "late" joins, so it is added once.
        drawn.push_back("menu");
        // A drawer may add another; it draws from the next frame on.
        if (display.drawerCount() == 2) display.addDrawer(*hud, [&] { drawn.push_back("late"); });
    });
    display.drawInterface();
    EXPECT_EQ(drawn, (std::vector<std::string>{"hud", "menu"}));

    drawn.clear();
    menuObject->setActive(false);
    display.drawInterface();
    EXPECT_EQ(drawn, (std::vector<std::string>{"hud", "late"})) << "an inactive menu draws nothing";

    drawn.clear();
    // Active again before it is destroyed, so its silence afterwards is due to the destruction.
    menuObject->setActive(true);
    engine->destroy(*menuObject);
    // The frame lets the requested destruction take effect.
    runFrames(1);
    display.drawInterface();
    EXPECT_EQ(drawn, (std::vector<std::string>{"hud", "late"}));
    EXPECT_EQ(display.drawerCount(), 2);

    // Removes both of the hud's drawers, including the one added during a draw.
    display.removeDrawers(*hud);
    drawn.clear();
    display.drawInterface();
    EXPECT_TRUE(drawn.empty());
}

TEST_F(DisplayTest, AHeadlessRunDrawsNothingAndNeedsNoWindow) {
    RenderTestScene parts;
    loadScene(0, [&](Scene& s) { parts = buildRenderTestScene(s); });
    NullRenderer renderer;
    for (int i = 0; i < 60; ++i) {
        engine->runFrame(kFrame);
        renderer.render(*engine, 1280, 720);
    }
    // SDL's video part was not started, so no display is needed.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(display.drawerCount(), 1) << "the interface hooks in as it would in a window";
    EXPECT_EQ(parts.overlay->framesDrawn, 0);
    TempDir dir;
    // With no picture to save, the call reports failure and leaves no file behind.
    EXPECT_FALSE(renderer.writeScreenshot(dir.path() / "none.png", 1280, 720));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.png"));
    EXPECT_EQ(display.frameSeconds(), 0.0f);
}

}  // namespace
}  // namespace hh::test
