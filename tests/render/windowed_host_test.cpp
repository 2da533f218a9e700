// The window host as a player and CI see it: a scene drawn in a real OpenGL window (offscreen, through
// EGL and llvmpipe), the interface drawn over it, a screenshot at the end of a timed run, and quitting.
#include "fixtures/engine_fixture.h"
#include "fixtures/render_scene.h"
#include "fixtures/temp_dir.h"

#include "platform/app/windowed_host.h"
#include "platform/device/device.h"
#include "platform/render/display.h"
#include "platform/render/gl_renderer.h"
#include "progress/settings_button_ppf.h"

#include <imgui.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include <algorithm>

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

    /// Loads a scene built by `build`, draws a few frames of it and returns the last one.
    Image shoot(const std::function<void(Scene&)>& build, WindowRun* run = nullptr, int* lampPasses = nullptr) {
        loadScene(++m_scenes, build);
        WindowOptions options;
        options.seconds = 3.0 / 60.0;
        options.frameSeconds = 1.0f / 60.0f;
        options.screenshot = dir.path() / ("shot" + std::to_string(m_scenes) + ".png");
        WindowedHost host(*engine, options);
        if (!host.open()) {
            ADD_FAILURE() << "no offscreen OpenGL 3.3 window";
            return {};
        }
        const WindowRun r = host.run();
        if (run) *run = r;
        if (lampPasses) *lampPasses = host.renderer()->stats().lampPasses;
        return loadPng(options.screenshot);
    }

    Device* device = nullptr;
    TempDir dir;

private:
    int m_scenes = 0;
};

float brightness(const Vec3& c) { return (c.x + c.y + c.z) / 3.0f; }

/// Calls a function once, at the given frame.
class AtFrame : public Component {
public:
    AtFrame(int frame, std::function<void()> fn) : m_frame(frame), m_fn(std::move(fn)) {}
    void update() override {
        if (++m_seen == m_frame) m_fn();
    }

private:
    int m_frame;
    int m_seen = 0;
    std::function<void()> m_fn;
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
    ASSERT_EQ(run.frameWorkSeconds.size(), 15u) << "one time per frame, for the median frame rate";
    EXPECT_GT(run.medianFrameSeconds(), 0.0);
    EXPECT_LE(run.medianFrameSeconds(), *std::max_element(run.frameWorkSeconds.begin(), run.frameWorkSeconds.end()));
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
    const Vec3 dash = img.at(pixelOf(*parts.camera, Vec3(0, 0.02f, -1.5f), 1280, 720));
    const Vec3 gap = img.at(pixelOf(*parts.camera, Vec3(0, 0.02f, 1.5f), 1280, 720));
    EXPECT_GT(brightness(dash), 200.0f) << "a painted dash of the centre line";
    EXPECT_LT(brightness(gap), 100.0f) << "bare road between two dashes";

    // The overlay's navy text sits in the top-left corner.
    int navy = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 360; ++x) {
            const Vec3 c = img.at(x, y);
            if (c.z > 80 && c.x < 60 && c.y < 60) ++navy;
        }
    EXPECT_GT(navy, 50) << "the interface drawn through the Display hook";
    // Once the font atlas is on the GPU, no copy of its pixels or of the font files stays in memory.
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr);
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
    EXPECT_TRUE(atlas.ConfigData.empty());
}

TEST_F(WindowedHostTest, TheRunEndsWhenTheGameQuitsOrTheWindowIsClosed) {
    struct Case {
        const char* how;
        std::function<void()> quit;
    };
    // The game's quit request lasts for the rest of the run, so it comes last.
    const Case cases[] = {
        {"the player closes the window",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             SDL_PushEvent(&e);
         }},
        {"the game asks to quit", [this] { engine->requestQuit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        loadScene(0, [&](Scene& s) {
            buildRenderTestScene(s);
            s.createObject("Quitter").addComponent<AtFrame>(5, c.quit);
        });
        WindowOptions options;
        options.seconds = 10.0;
        options.frameSeconds = 1.0f / 60.0f;
        options.screenshot = dir.path() / "last.png";
        WindowedHost host(*engine, options);
        ASSERT_TRUE(host.open());
        const WindowRun run = host.run();
        EXPECT_LE(run.frames, 6u);
        EXPECT_GE(run.frames, 5u);
        EXPECT_LT(run.gameSeconds, 1.0);
    }
}

TEST_F(WindowedHostTest, TurningToPortraitGivesATallWindow) {
    WindowRun run;
    const Image img = shoot([&](Scene& s) {
        buildRenderTestScene(s);
        s.createObject("Turn").addComponent<AtFrame>(1, [this] { device->setOrientation(ScreenOrientation::Portrait); });
    }, &run);
    EXPECT_EQ(device->orientation(), ScreenOrientation::Portrait);
    EXPECT_LT(device->screenWidth(), device->screenHeight());
    EXPECT_EQ(img.width, device->screenWidth());
    // Turned as a phone turns (the 1280 x 720 window stands up, fitted to the display), not squeezed
    // into its 720 rows.
    EXPECT_GT(img.height, 720);
    EXPECT_NEAR(static_cast<float>(img.width) / static_cast<float>(img.height), 9.0f / 16.0f, 0.01f);
}

/// A slab hung above a pale ground with the sun high behind it, seen from the side, so that its
/// shadow and some sunlit ground are both in plain view.
struct ShadowScene {
    Camera* camera = nullptr;
    Light* sun = nullptr;
    void build(Scene& s) {
        addShape(s, "Ground", MeshShape::Plane, {0, 0, 0}, {40, 1, 40}, testMaterial(s, "Pale", {0.8f, 0.8f, 0.8f, 1}));
        addShape(s, "Slab", MeshShape::Box, {0, 4, 0}, {2, 0.5f, 2}, testMaterial(s, "Slab", {0.5f, 0.5f, 0.5f, 1}));
        SceneObject& sunObject = s.createObject("Sun");
        sunObject.transform().setEulerAngles({60, 0, 0});
        sun = &sunObject.addComponent<Light>();
        sun->type = LightType::Directional;
        sun->castShadows = true;
        SceneObject& cam = s.createObject("Camera");
        cam.transform().setPosition({8, 10, 2.3f});
        cam.transform().lookAt(Vec3(0, 0, 2.3f));
        camera = &cam.addComponent<Camera>();
    }
    /// How much darker the ground under the slab's shadow is than open ground, 1 for not at all.
    float shadowRatio(const Image& img) const {
        const float tanTilt = std::tan(radians(60.0f));
        const Vec3 shade(0, 0, 4.0f / tanTilt);
        return brightness(img.at(pixelOf(*camera, shade, img.width, img.height))) /
               brightness(img.at(pixelOf(*camera, Vec3(0, 0, 7), img.width, img.height)));
    }
};

TEST_F(WindowedHostTest, TheSunCastsShadowsWhenTheQualitySettingsAskForThem) {
    struct Case {
        int quality;
        ShadowQuality shadows;
        bool vertexLit;
        bool sunCasts;
        bool shadowed;
        const char* readout; // the frame-time readout's line on shadows (F3)
    };
    const Case cases[] = {
        {0, ShadowQuality::All, false, true, false, "no shadow map"}, // the lowest level has none
        {1, ShadowQuality::HardOnly, false, true, true, "shadow map 1536x1536"},
        {2, ShadowQuality::All, false, true, true, "shadow map 3072x3072"},
        {2, ShadowQuality::Disable, false, true, false, "no shadow map"},
        {2, ShadowQuality::All, true, true, false, "no shadow map"},  // a vertex-lit camera draws none
        {2, ShadowQuality::All, false, false, false, "no shadow map"}, // a sun that casts none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("quality " + std::to_string(c.quality) + " shadows " + std::to_string(static_cast<int>(c.shadows)));
        device->setQualityLevel(c.quality);
        device->setShadows(c.shadows);
        ShadowScene scene;
        FPSDisplay* readout = nullptr;
        const Image img = shoot([&](Scene& s) {
            scene.build(s);
            readout = &s.createObject("Readout").addComponent<FPSDisplay>();
            scene.sun->castShadows = c.sunCasts;
            if (c.vertexLit) scene.camera->renderingPath = RenderingPath::VertexLit;
        });
        ASSERT_EQ(img.width, 1280);
        if (c.shadowed) EXPECT_LT(scene.shadowRatio(img), 0.75f);
        else EXPECT_GT(scene.shadowRatio(img), 0.95f);
        EXPECT_EQ(readout->shadowLabel(), c.readout);
    }
}

TEST_F(WindowedHostTest, AVehicleStandingOnTheGroundCastsAShadowAlsoWhenABannerCutsTheView) {
    // A bus-sized box 0.35 m above the ground: its shadow falls just beyond its front, where the sun
    // (high, behind it) throws it. A banner strip along the top must not cost the main view its shadows.
    const float cuts[] = {1.0f, 0.93f};
    for (const float height : cuts) {
        SCOPED_TRACE("view height " + std::to_string(height));
        device->setQualityLevel(1);
        device->setShadows(ShadowQuality::HardOnly);
        Camera* camera = nullptr;
        const Image img = shoot([&](Scene& s) {
            addShape(s, "Ground", MeshShape::Plane, {0, 0, 0}, {60, 1, 60}, testMaterial(s, "Pale", {0.8f, 0.8f, 0.8f, 1}));
            addShape(s, "Bus", MeshShape::Box, {0, 0.35f + 1.4f, 0}, {2.5f, 2.8f, 6}, testMaterial(s, "Yellow", {0.9f, 0.7f, 0.1f, 1}));
            SceneObject& sunObject = s.createObject("Sun");
            sunObject.transform().setEulerAngles({60, 0, 0});
            auto& sun = sunObject.addComponent<Light>();
            sun.type = LightType::Directional;
            sun.castShadows = true;
            SceneObject& cam = s.createObject("Camera");
            cam.transform().setPosition({12, 9, 4});
            cam.transform().lookAt(Vec3(0, 0, 4));
            camera = &cam.addComponent<Camera>();
            camera->viewport = Vec4(0, 0, 1, height);
        });
        ASSERT_EQ(img.width, 1280);
        // Through a view cut at the top, a world point lands as on a screen of the view's height.
        const int viewHeight = static_cast<int>(std::lround(720 * height));
        const auto at = [&](const Vec3& p) {
            Vec2 px = pixelOf(*camera, p, 1280, viewHeight);
            px.y += static_cast<float>(720 - viewHeight);
            return img.at(px);
        };
        EXPECT_LT(brightness(at({0, 0, 4.0f})) / brightness(at({0, 0, 8.0f})), 0.75f) << "the ground just past its front is in shade";
        EXPECT_GT(brightness(img.at(640, 10)), 100.0f) << "the banner's strip shows the sky, not black";
    }
}

/// Moves its object by a step every frame.
class Slide : public Component {
public:
    explicit Slide(const Vec3& step) : m_step(step) {}
    void update() override { transform().translate(m_step); }

private:
    Vec3 m_step;
};

/// Turns its object about the vertical a little every frame, as a light riding with a turning camera.
class Turn : public Component {
public:
    void update() override {
        m_yaw += 0.5f;
        transform().setEulerAngles({60, m_yaw, 0});
    }

private:
    float m_yaw = 0.0f;
};

TEST_F(WindowedHostTest, TheShadowMapKeepsTheStillWorldAndFollowsWhatMovesAndWhereTheViewGoes) {
    // A roof hung over the ground and a box that flies 3 m a frame past it, under a high sun; the
    // camera creeps forward, or at the fifth of six frames jumps 400 m to a second roof, or the sun
    // turns every frame.
    struct Case {
        const char* what;
        bool jump, turnSun;
    };
    for (const Case c : {Case{"the view creeps", false, false}, Case{"the view jumps away", true, false},
                         Case{"the sun turns", false, true}}) {
        SCOPED_TRACE(c.what);
        device->setQualityLevel(1);
        device->setShadows(ShadowQuality::HardOnly);
        ShadowScene scene;
        SceneObject* box = nullptr;
        WindowRun run;
        loadScene(100 + (c.jump ? 1 : 0) + (c.turnSun ? 2 : 0), [&](Scene& s) {
            Material& pale = testMaterial(s, "Pale", {0.8f, 0.8f, 0.8f, 1});
            Material& grey = testMaterial(s, "Slab", {0.5f, 0.5f, 0.5f, 1});
            addShape(s, "Ground", MeshShape::Plane, {200, 0, 0}, {900, 1, 200}, pale);
            addShape(s, "Roof", MeshShape::Box, {-6, 4, 0}, {3, 0.5f, 3}, grey);
            addShape(s, "FarRoof", MeshShape::Box, {394, 4, 0}, {3, 0.5f, 3}, grey);
            box = &addShape(s, "Box", MeshShape::Box, {-2, 3, 0}, {2, 2, 2}, grey);
            box->addComponent<Slide>(Vec3(3, 0, 0));
            SceneObject& sunObject = s.createObject("Sun");
            sunObject.transform().setEulerAngles({60, 0, 0});
            auto& sun = sunObject.addComponent<Light>();
            sun.type = LightType::Directional;
            sun.castShadows = true;
            if (c.turnSun) sunObject.addComponent<Turn>();
            SceneObject& cam = s.createObject("Camera");
            cam.transform().setPosition({4, 18, -8});
            cam.transform().lookAt(Vec3(4, 0, 2));
            scene.camera = &cam.addComponent<Camera>();
            cam.addComponent<Slide>(Vec3(0, 0, 0.3f));
            if (c.jump) s.createObject("Jump").addComponent<AtFrame>(5, [&cam] { cam.transform().translate({400, 0, 0}); });
        });
        WindowOptions options;
        options.seconds = 6.0 / 60.0;
        options.frameSeconds = 1.0f / 60.0f;
        options.screenshot = dir.path() / (std::string("cache") + (c.jump ? "1" : "0") + (c.turnSun ? "t" : "") + ".png");
        WindowedHost host(*engine, options);
        ASSERT_TRUE(host.open());
        run = host.run();
        ASSERT_EQ(run.frames, 6u);
        const Image img = loadPng(options.screenshot);
        ASSERT_EQ(img.width, 1280);
        const float tanTilt = std::tan(radians(60.0f));
        const auto shade = [&](const Vec3& overhead) {
            const Vec3 onGround(overhead.x, 0, overhead.z + overhead.y / tanTilt);
            const Vec3 open(overhead.x, 0, overhead.z + 9.0f);
            return brightness(img.at(pixelOf(*scene.camera, onGround, img.width, img.height))) /
                   brightness(img.at(pixelOf(*scene.camera, open, img.width, img.height)));
        };
        const GlRenderer::Stats& stats = host.renderer()->stats();
        if (c.jump) {
            EXPECT_LT(shade({394, 4, 0}), 0.75f) << "the far roof's shadow, in the map drawn round the new view";
        } else {
            const Vec3 at = box->transform().position();
            EXPECT_LT(shade(at), 0.75f) << "the box's shadow where it is now";
            EXPECT_GT(shade(at - Vec3(3, 0, 0)), 0.95f) << "none where it was a frame ago";
            EXPECT_GT(shade({1, 3, 0}), 0.95f) << "none where it stood still in the first frame";
            EXPECT_LT(shade({-6, 4, 0}), 0.75f) << "the roof's shadow stays";
            EXPECT_GE(stats.movingShadowCasters, 1) << "the box is drawn";
            if (c.turnSun) {
                // A map cached for one sun serves no other: every caster goes straight into the map
                // looked up, and nothing is copied from a cached one.
                EXPECT_TRUE(stats.shadowMapRedrawn);
                EXPECT_EQ(stats.shadowTexelsCopied, 0);
            } else {
                EXPECT_FALSE(stats.shadowMapRedrawn) << "the still world is not drawn again while the view stays near";
                EXPECT_GT(stats.shadowTexelsCopied, 0) << "where the box was is put back from the cached map";
                EXPECT_LE(host.renderer()->shadowRedraws(), 2u) << "drawn at the start and once the box set off";
            }
        }
    }
}

TEST_F(WindowedHostTest, EdgesAreSmoothedAboveTheLowestQualityAndTheReadoutSaysHow) {
    // A black box turned against the sky: a smoothed edge has pixels between black and sky.
    struct Case {
        int quality;
        bool smooth;
        const char* readout; // the frame-time readout's line on edges (F3)
    };
    for (const Case c : {Case{2, true, "4x MSAA"}, Case{1, true, "FXAA"}, Case{0, false, "no anti-aliasing"}}) {
        SCOPED_TRACE("quality " + std::to_string(c.quality));
        device->setQualityLevel(c.quality);
        const Image img = shoot([&](Scene& s) {
            SceneObject& box = addShape(s, "Box", MeshShape::Box, {0, 0, 10}, {3, 3, 0.5f}, testMaterial(s, "Black", {0, 0, 0, 1}));
            box.transform().setEulerAngles({0, 0, 20});
            SceneObject& cam = s.createObject("Camera");
            cam.transform().setPosition({0, 0, 0});
            cam.transform().lookAt(Vec3(0, 0, 10));
            cam.addComponent<Camera>().backgroundColor = Vec3(0.6f, 0.75f, 0.95f);
        });
        ASSERT_EQ(img.width, 1280);
        // Against the sky beside the board on the same row (the sky pales towards the horizon).
        int between = 0;
        for (int y = 120; y < 600; ++y) {
            const float sky = brightness(img.at(300, y));
            for (int x = 300; x < 980; ++x) {
                const float b = brightness(img.at(x, y));
                if (b > 0.15f * sky && b < 0.55f * sky) ++between;
            }
        }
        if (c.smooth) EXPECT_GT(between, 400);
        else EXPECT_LT(between, 40);
        EXPECT_EQ(engine->findSystem<Display>()->antiAliasingLabel(), c.readout);
    }
}

TEST_F(WindowedHostTest, TheSkyShadesFromTheHorizonToADeeperZenith) {
    // Nothing but the sky, looked at 30 degrees up: its top is the zenith's deeper colour, its foot
    // the paler horizon (clouds only ever lighten it, so the top's darkest pixel is clear sky).
    const Image img = shoot([&](Scene& s) {
        SceneObject& cam = s.createObject("Camera");
        cam.transform().lookAt(Vec3(0, 10, 17.3f));
        cam.addComponent<Camera>().backgroundColor = Vec3(0.3f, 0.5f, 0.8f);
    });
    ASSERT_EQ(img.width, 1280);
    float top = 1e9f, foot = 0.0f;
    for (int x = 0; x < img.width; x += 8) {
        top = std::min(top, brightness(img.at(x, 60)));
        foot += brightness(img.at(x, img.height - 5)) / static_cast<float>(img.width / 8);
    }
    EXPECT_LT(top, 0.8f * foot) << "a deeper blue overhead than at the horizon";
}

TEST_F(WindowedHostTest, NearSurfacesShowTheirDetailTextureAndPlainOnesTheirColourExceptAtTheLowestQuality) {
    // Side by side, a brick wall and a plain one of the same colour, and asphalt beside a plain floor.
    struct Case {
        int quality;
        bool detail;
    };
    for (const Case c : {Case{2, true}, Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE("quality " + std::to_string(c.quality));
        device->setQualityLevel(c.quality);
        Camera* cam = nullptr;
        const Image img = shoot([&](Scene& s) {
            Material& brick = testMaterial(s, "Brick", {0.7f, 0.45f, 0.35f, 1});
            brick.detail = DetailTexture::Brick;
            Material& asphalt = testMaterial(s, "Asphalt", {0.5f, 0.5f, 0.52f, 1});
            asphalt.detail = DetailTexture::Asphalt;
            asphalt.detailScale = 3.0f;
            addShape(s, "BrickWall", MeshShape::Box, {-1.6f, 1.5f, 3}, {3, 3, 0.2f}, brick);
            addShape(s, "PlainWall", MeshShape::Box, {1.6f, 1.5f, 3}, {3, 3, 0.2f}, testMaterial(s, "Wall", {0.7f, 0.45f, 0.35f, 1}));
            addShape(s, "AsphaltFloor", MeshShape::Plane, {-2.5f, 0, 0}, {5, 1, 12}, asphalt);
            addShape(s, "PlainFloor", MeshShape::Plane, {2.5f, 0, 0}, {5, 1, 12}, testMaterial(s, "Floor", {0.5f, 0.5f, 0.52f, 1}));
            SceneObject& eye = s.createObject("Camera");
            eye.transform().setPosition({0, 1.6f, -2});
            eye.transform().lookAt(Vec3(0, 1.0f, 3));
            cam = &eye.addComponent<Camera>();
        });
        ASSERT_EQ(img.width, 1280);
        // The brightness range over a patch of 32 by 32 pixels around a point.
        const auto spread = [&](const Vec3& at) {
            const Vec2 p = pixelOf(*cam, at, img.width, img.height);
            float lo = 255.0f, hi = 0.0f;
            for (int y = -16; y < 16; ++y)
                for (int x = -16; x < 16; ++x) {
                    const float b = brightness(img.at(static_cast<int>(p.x) + x, static_cast<int>(p.y) + y));
                    lo = std::min(lo, b);
                    hi = std::max(hi, b);
                }
            return hi - lo;
        };
        const float brickWall = spread({-1.6f, 1.5f, 2.9f}), plainWall = spread({1.6f, 1.5f, 2.9f});
        const float asphaltFloor = spread({-1.2f, 0, 0.5f}), plainFloor = spread({1.2f, 0, 0.5f});
        EXPECT_LT(plainWall, 4.0f);
        EXPECT_LT(plainFloor, 4.0f);
        if (c.detail) {
            EXPECT_GT(brickWall, 25.0f) << "mortar between the bricks";
            EXPECT_GT(asphaltFloor, 10.0f) << "the asphalt's grain";
        } else {
            EXPECT_LT(brickWall, 4.0f) << "plain colours on weak devices";
            EXPECT_LT(asphaltFloor, 4.0f) << "plain colours on weak devices";
        }
    }
}

/// A dark evening: no sun, a deep blue sky, so that only lamps and glowing things light anything.
Camera& buildNight(Scene& s, float sunIntensity = 0.0f) {
    SceneObject& sun = s.createObject("Sun");
    sun.transform().setEulerAngles({60, 0, 0});
    auto& l = sun.addComponent<Light>();
    l.type = LightType::Directional;
    l.intensity = sunIntensity;
    addShape(s, "Ground", MeshShape::Plane, {0, 0, 0}, {60, 1, 60}, testMaterial(s, "NightGround", {0.7f, 0.7f, 0.7f, 1}));
    SceneObject& cam = s.createObject("Camera");
    cam.transform().setPosition({0, 6, -12});
    cam.transform().lookAt(Vec3(0, 0, 2));
    Camera& c = cam.addComponent<Camera>();
    c.backgroundColor = Vec3(0.02f, 0.03f, 0.08f);
    return c;
}

/// A lamp at (-4, 2, 2) reaching 5 m, and a glowing gate at (5, 1, 2) out of its reach.
void addLampAndGlowingGate(Scene& s) {
    SceneObject& lamp = s.createObject("Lamp");
    lamp.transform().setPosition({-4, 2, 2});
    auto& l = lamp.addComponent<Light>();
    l.range = 5.0f;
    l.intensity = 2.0f;
    Material& gate = testMaterial(s, "Gate", {0.2f, 0.2f, 0.2f, 1});
    gate.emission = Vec3(1.0f, 0.8f, 0.1f);
    addShape(s, "Gate", MeshShape::Box, {5, 1, 2}, {1, 2, 1}, gate);
}

TEST_F(WindowedHostTest, LampsLightTheirSurroundingsAndGlowingPartsShineInTheDark) {
    for (int quality : {0, 1}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        device->setQualityLevel(quality);
        Camera* cam = nullptr;
        const Image img = shoot([&](Scene& s) {
            cam = &buildNight(s);
            addLampAndGlowingGate(s);
            addShape(s, "Crate", MeshShape::Box, {2, 1, 2}, {1, 2, 1}, testMaterial(s, "Crate", {0.6f, 0.6f, 0.6f, 1}));
        });
        const Vec3 gate = img.at(pixelOf(*cam, Vec3(5, 1, 2), img.width, img.height));
        const Vec3 crate = img.at(pixelOf(*cam, Vec3(2, 1, 2), img.width, img.height));
        const Vec3 underLamp = img.at(pixelOf(*cam, Vec3(-4, 0, 2), img.width, img.height));
        EXPECT_GT(gate.x, 200.0f) << "the glowing gate at any quality";
        EXPECT_LT(brightness(crate), 60.0f) << "an unlit crate stays dark";
        if (quality == 0) EXPECT_LT(brightness(underLamp), 60.0f) << "the lowest level draws no lamp light";
        else EXPECT_GT(brightness(underLamp), 120.0f) << "a pool of light under the lamp";
    }
}

TEST_F(WindowedHostTest, InFullDaylightALampGlowsButIsNotDrawnAgainForItsLight) {
    for (const float sun : {0.0f, 0.6f, 1.0f}) {
        SCOPED_TRACE("sun intensity " + std::to_string(sun));
        device->setQualityLevel(1);
        WindowRun run;
        int lampPasses = -1;
        Camera* cam = nullptr;
        const Image img = shoot(
            [&](Scene& s) {
                cam = &buildNight(s, sun);
                addLampAndGlowingGate(s);
            },
            &run, &lampPasses);
        const Vec3 gate = img.at(pixelOf(*cam, Vec3(5, 1, 2), img.width, img.height));
        EXPECT_GT(gate.x, 200.0f) << "the glowing gate, by day and by night";
        if (sun >= 1.0f) EXPECT_EQ(lampPasses, 0) << "no pass for the lamp's light at noon";
        else EXPECT_EQ(lampPasses, 1) << "the lamp lights its surroundings once the sun is weaker";
    }
}

TEST_F(WindowedHostTest, SeeThroughSurfacesShowWhatIsBehindThem) {
    Camera* cam = nullptr;
    const Image img = shoot([&](Scene& s) {
        RenderTestScene parts = buildRenderTestScene(s);
        cam = parts.camera;
        Material& glass = testMaterial(s, "Transparent", {0.1f, 0.2f, 1.0f, 0.5f});
        glass.transparent = true;
        addShape(s, "Glass", MeshShape::Box, {0, 1, 1.5f}, {3, 3, 0.2f}, glass);
    });
    const Vec3 c = img.at(pixelOf(*cam, Vec3(0, 1, 4), img.width, img.height));
    EXPECT_GT(c.x, 70.0f) << "the red box through the glass";
    EXPECT_GT(c.z, 70.0f) << "tinted blue";
}

TEST_F(WindowedHostTest, ASmallViewIsDrawnInItsCornerOverTheMainView) {
    Camera* main = nullptr;
    const Image img = shoot([&](Scene& s) {
        main = buildRenderTestScene(s).camera;
        addShape(s, "GreenBox", MeshShape::Box, {0, 1, 60}, {2, 2, 2}, testMaterial(s, "Green", {0.1f, 0.8f, 0.1f, 1}));
        SceneObject& top = s.createObject("TopDown");
        top.transform().setPosition({0, 8, 60});
        top.transform().setEulerAngles({90, 0, 0});
        Camera& c = top.addComponent<Camera>();
        c.viewport = Vec4(0.7f, 0.7f, 0.25f, 0.25f);
        c.depth = -1.0f;
    });
    // The corner view fills x 896..1216 and y 36..216 from the top.
    const Vec3 corner = img.at(1056, 126);
    EXPECT_GT(corner.y, corner.x + 60) << "the green box seen from above";
    const Vec3 red = img.at(pixelOf(*main, Vec3(0, 1, 4), img.width, img.height));
    EXPECT_GT(red.x, red.y + 60) << "the main view around it";
}

}  // namespace
}  // namespace hh::test
