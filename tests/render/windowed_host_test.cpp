// The window host as a player and CI see it: a scene drawn in a real OpenGL window (offscreen, through
// EGL and llvmpipe), the interface drawn over it, a screenshot at the end of a timed run, and quitting.
#include "fixtures/engine_fixture.h"
#include "fixtures/render_scene.h"

#include "platform/app/windowed_host.h"
#include "platform/device/device.h"
#include "platform/render/display.h"

#include <cstdlib>

namespace hh::test {
namespace {

class WindowedHostTest : public EngineTest {
protected:
    WindowedHostTest() {
        // Never a window on the developer's desktop: the same offscreen path as CI.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        device = &engine->addSystem<Device>(engine->log());
        engine->addSystem<Display>();
    }
    Device* device = nullptr;
    ScratchDir dir;
};

TEST_F(WindowedHostTest, TimedRunDrawsTheSceneAndItsInterfaceAndWritesAScreenshot) {
    RenderTestScene parts;
    loadScene(0, [&](Scene& s) { parts = buildRenderTestScene(s); });
    WindowOptions options;
    options.seconds = 0.25;
    options.frameSeconds = 1.0f / 60.0f;
    options.screenshot = dir.path() / "shot.png";
    WindowedHost host(*engine, options);
    ASSERT_TRUE(host.open()) << "no offscreen OpenGL 3.3 window";
    const WindowRun run = host.run();

    EXPECT_EQ(run.frames, 15u);
    EXPECT_TRUE(run.screenshotWritten);
    EXPECT_EQ(parts.overlay->framesDrawn, 15);
    EXPECT_EQ(device->screenWidth(), 1280);
    EXPECT_EQ(device->screenHeight(), 720);

    const Image img = loadPng(options.screenshot);
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    EXPECT_GT(img.distinctColours(), 200) << "a lit, fogged scene is not a handful of flat colours";

    const Vec3 sky = img.at(640, 5);
    EXPECT_GT(sky.z, sky.x + 20) << "blue sky at the top";
    const Vec3 red = img.at(pixelOf(*parts.camera, parts.redBox->transform().position(), 1280, 720));
    EXPECT_GT(red.x, red.y + 60) << "the red box straight ahead";
    EXPECT_GT(red.x, red.z + 60);
    const Vec3 grass = img.at(pixelOf(*parts.camera, Vec3(-9, 0, 4), 1280, 720));
    EXPECT_GT(grass.y, grass.z) << "green ground beside the road";

    // The overlay's navy text sits in the top-left corner.
    int navy = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 360; ++x) {
            const Vec3 c = img.at(x, y);
            if (c.z > 80 && c.x < 60 && c.y < 60) ++navy;
        }
    EXPECT_GT(navy, 50) << "the interface drawn through the Display hook";
}

}  // namespace
}  // namespace hh::test
