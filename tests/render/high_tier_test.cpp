// The picture at the quality level the game runs at, after its own device presets have run: on a
// high-end device (which keeps the level a device starts at, 1, and gets hard shadows) it has shadows
// and smoothed edges; a low-end device drops to the lowest level and has neither. A change that
// switched the high tier's shadows or anti-aliasing off shows up here as pixels.
#include "fixtures/engine_fixture.h"
#include "fixtures/render_scene.h"
#include "fixtures/temp_dir.h"

#include "platform/app/windowed_host.h"
#include "platform/device/device.h"
#include "platform/prefs/preference_store.h"
#include "platform/render/display.h"
#include "progress/optimizations_anr.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace hh::test {
namespace {

float brightness(const Vec3& c) { return (c.x + c.y + c.z) / 3.0f; }

class HighTierTest : public EngineTest {
protected:
    HighTierTest() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        device = &engine->addSystem<Device>(engine->log());
        engine->addSystem<Display>();
    }

    /// A scene built by `build` with the game's device optimisations in it, as every game scene has,
    /// drawn for a few frames; the last one.
    Image shoot(const std::function<void(Scene&)>& build) {
        loadScene(++m_scenes, [&](Scene& s) {
            s.createObject("Optimizations").addComponent<OptimizationsANR>();
            build(s);
        });
        WindowOptions options;
        options.seconds = 3.0 / 60.0;
        options.frameSeconds = 1.0f / 60.0f;
        options.screenshot = dir.path() / ("tier" + std::to_string(m_scenes) + ".png");
        WindowedHost host(*engine, options);
        if (!host.open()) {
            ADD_FAILURE() << "no offscreen OpenGL 3.3 window";
            return {};
        }
        host.run();
        return loadPng(options.screenshot);
    }

    Device* device = nullptr;
    TempDir dir;

private:
    int m_scenes = 0;
};

TEST_F(HighTierTest, TheGamesQualityShowsShadowsAndSmoothEdgesOnAHighEndDeviceAndALowEndOneNeither) {
    struct Case {
        int memoryMb;
        bool shadowed, smooth;
    };
    for (const Case c : {Case{8192, true, true}, Case{512, false, false}}) {
        SCOPED_TRACE(std::to_string(c.memoryMb) + " MB");
        prefs->openInMemory(); // a fresh installation: the tier is decided again
        device->overrideSystemMemorySize(c.memoryMb);
        device->setQualityLevel(1); // the level every device starts at; the presets, not this, decide
        device->setShadows(ShadowQuality::Disable);

        // A slab hung over pale ground with the sun high behind it, seen from the side.
        Camera* camera = nullptr;
        const Image shade = shoot([&](Scene& s) {
            addShape(s, "Ground", MeshShape::Plane, {0, 0, 0}, {40, 1, 40}, testMaterial(s, "Pale", {0.8f, 0.8f, 0.8f, 1}));
            addShape(s, "Slab", MeshShape::Box, {0, 4, 0}, {2, 0.5f, 2}, testMaterial(s, "Slab", {0.5f, 0.5f, 0.5f, 1}));
            SceneObject& sunObject = s.createObject("Sun");
            sunObject.transform().setEulerAngles({60, 0, 0});
            auto& sun = sunObject.addComponent<Light>();
            sun.type = LightType::Directional;
            sun.castShadows = true;
            SceneObject& cam = s.createObject("Camera");
            cam.transform().setPosition({8, 10, 2.3f});
            cam.transform().lookAt(Vec3(0, 0, 2.3f));
            camera = &cam.addComponent<Camera>();
        });
        ASSERT_EQ(shade.width, 1280);
        const Vec3 underSlab(0, 0, 4.0f / std::tan(radians(60.0f)));
        const float ratio = brightness(shade.at(pixelOf(*camera, underSlab, shade.width, shade.height))) /
                            brightness(shade.at(pixelOf(*camera, Vec3(0, 0, 7), shade.width, shade.height)));
        if (c.shadowed) EXPECT_LT(ratio, 0.75f) << "the slab's shadow on the ground";
        else EXPECT_GT(ratio, 0.95f) << "no shadow";

        // A black board turned against the sky: a smoothed edge has pixels between black and sky.
        const Image edge = shoot([&](Scene& s) {
            SceneObject& box = addShape(s, "Box", MeshShape::Box, {0, 0, 10}, {3, 3, 0.5f}, testMaterial(s, "Black", {0, 0, 0, 1}));
            box.transform().setEulerAngles({0, 0, 20});
            SceneObject& cam = s.createObject("Camera");
            cam.transform().lookAt(Vec3(0, 0, 10));
            cam.addComponent<Camera>().backgroundColor = Vec3(0.6f, 0.75f, 0.95f);
        });
        ASSERT_EQ(edge.width, 1280);
        // Against the sky beside the board on the same row (the sky pales towards the horizon).
        int between = 0;
        for (int y = 120; y < 600; ++y) {
            const float sky = brightness(edge.at(300, y));
            for (int x = 300; x < 980; ++x) {
                const float b = brightness(edge.at(x, y));
                if (b > 0.15f * sky && b < 0.55f * sky) ++between;
            }
        }
        if (c.smooth) EXPECT_GT(between, 400) << "smoothed edges";
        else EXPECT_LT(between, 40) << "plain edges";
    }
}

} // namespace
} // namespace hh::test
