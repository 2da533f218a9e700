// The top-down parking view as the player sees it: in its frame, clear of the heads-up display on every
// screen shape, and gone under every dialogue.
#include "fixtures/game_fixture.h"
#include "parking/parking_camera_system.h"
#include "parking/parking_level_manager.h"
#include "platform/cameras/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace hh::test {
namespace {

constexpr int kPrecision = 0;

class TopViewTest : public GameTest {
protected:
    ParkingCameraSystem& showTopView() {
        gc = &playLevel(kPrecision);
        runUntilPlaying();
        ParkingCameraSystem& cams = *gc->parkingLevelManager->cameraSystem;
        cams.ShowCameraParking(); // as on entering the bay
        runFrames(1);
        return cams;
    }
    /// The view's rectangle on screen, in pixels from the top left.
    UiRect viewOnScreen(const Camera& cam) {
        const Vec2 screen = engine->system<UiSystem>().screenSize();
        const Vec4 v = cam.viewport;
        return {v.x * screen.x, (1.0f - v.y - v.w) * screen.y, v.z * screen.x, v.w * screen.y};
    }
    GameControllerScript* gc = nullptr;
};

bool overlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(TopViewTest, TheViewFillsItsFrameClearOfTheHeadsUpDisplayOnEveryScreenShape) {
    ParkingCameraSystem& cams = showTopView();
    Camera& top = *cams.detectCamera;
    ASSERT_TRUE(top.enabled());
    // Everything the heads-up display and the parking canvas may show during play, lamps and hints
    // included; not the key help, which the player opens over everything on purpose.
    std::vector<const Image*> widgets;
    for (const char* canvas : {"HUD", "ParkingCanvas"}) {
        for (Image* img : engine->scenes().activeScene()->find(canvas)->getComponentsInChildren<Image>(true)) {
            const SceneObject& o = img->sceneObject();
            if (o.transform().isChildOf(cams.CanvasEntry->transform()) || o.name == "TopViewFrame") continue;
            bool inHelp = false;
            for (const Transform* t = &o.transform(); t; t = t->parent()) inHelp |= t->sceneObject().name == "HelpPanel";
            if (inHelp || img->color.w == 0.0f) continue;
            widgets.push_back(img);
        }
    }
    ASSERT_GT(widgets.size(), 15u);
    for (const glm::ivec2 screen : {glm::ivec2(1280, 720), glm::ivec2(1920, 1080), glm::ivec2(1024, 768),
                                    glm::ivec2(2400, 1080), glm::ivec2(2520, 1080)}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        engine->system<UiSystem>().setScreenSize(screen.x, screen.y);
        runFrames(1);
        const UiRect view = viewOnScreen(top);
        const UiRect frame = cams.CanvasEntry->getComponent<RectTransform>()->screenRect();
        EXPECT_NEAR(view.x, frame.x, 1.0f);
        EXPECT_NEAR(view.y, frame.y, 1.0f);
        EXPECT_NEAR(view.width, frame.width, 1.0f);
        EXPECT_NEAR(view.height, frame.height, 1.0f);
        EXPECT_GT(view.width, screen.x * 0.12f) << "big enough to park by";
        for (const Image* w : widgets) {
            EXPECT_FALSE(overlap(view, w->getComponent<RectTransform>()->screenRect()))
                << "covers " << w->sceneObject().name;
        }
    }
}

TEST_F(TopViewTest, EveryDialogueHidesTheViewAndResumingBringsItBack) {
    struct Case {
        const char* name;
        std::function<void(GameControllerScript&)> open;
        bool resumes;
    };
    const Case cases[] = {
        {"pause", [](GameControllerScript& g) { g.pauseGame(); }, true},
        {"level failed", [](GameControllerScript& g) { g.LevelFailed(); }, false},
        {"level cleared", [](GameControllerScript& g) { g.LevelClear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParkingCameraSystem& cams = showTopView();
        Camera& top = *cams.detectCamera;
        ASSERT_TRUE(top.enabled());
        c.open(*gc);
        runFrames(1);
        EXPECT_FALSE(top.enabled()) << "no view over the dialogue";
        // An obstacle coming close under the dialogue does not bring it back either.
        cams.ShowCamera();
        runFrames(1);
        EXPECT_FALSE(top.enabled());
        if (c.resumes) {
            gc->pauseElements(2);
            runFrames(1);
            EXPECT_TRUE(top.enabled()) << "back with play";
            EXPECT_TRUE(cams.CanvasEntry->activeInHierarchy());
        }
    }
}

} // namespace
} // namespace hh::test
