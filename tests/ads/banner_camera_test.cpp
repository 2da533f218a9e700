// The gameplay camera gives the standard banner its strip at the top while it shows, and gets its own
// viewport back, exactly, once it has gone.
#include "ads/ads_test_fixture.h"

#include "ads/banner_camera_adjustment.h"
#include "platform/cameras/camera.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

#include <gtest/gtest.h>

namespace hh::test {
namespace {

// Checks that a camera's viewport is swapped for a smaller one while the banner shows and then put
// back to the exact earlier value. Two tests build a camera with known rectangles through
// cameraWithAdjustment; the other takes the camera of a played level with whatever rectangles it
// carries. The banner is switched through the preferences BannerAdCallDBHide and
// BannerAdCallDBShow, and frames must run after each write before the viewport is read.
const Vec4 kOwn{0.0f, 0.1f, 1.0f, 0.9f};
// Ends at 0.0 + 0.8 = 0.8, where kOwn ends at 0.1 + 0.9 = 1.0, so the top fifth is left free. The
// second value differs too, so a restore of the height alone would fail the comparison.
const Vec4 kReduced{0.0f, 0.0f, 1.0f, 0.8f};

BannerCameraAdjustment& cameraWithAdjustment(Scene& s) {
    auto& cam = s.createObject("Cam").addComponent<Camera>();
    cam.viewport = kOwn;
    auto& adjust = cam.sceneObject().addComponent<BannerCameraAdjustment>();
    adjust.thisCamera = &cam;
    adjust.rect = kReduced;
    return adjust;
}

TEST_F(AdsTest, WithNoManagerOrNoBannerTheViewportStaysAsItIs) {
    Camera* cam = nullptr;
    loadScene(30, [&](Scene& s) { cam = cameraWithAdjustment(s).thisCamera.get(); });
    runSeconds(2.0);
    EXPECT_EQ(cam->viewport, kOwn) << "no ad manager in the run";

    // A manager whose banner is hidden.
    startManager();
    runUntilLoaded();
    prefs->setInt("BannerAdCallDBHide", 1);
    runFrames(1);
    // The preference is written before this scene loads, so the new camera starts with the banner
    // already hidden.
    loadScene(31, [&](Scene& s) { cam = cameraWithAdjustment(s).thisCamera.get(); });
    runSeconds(1.0);
    EXPECT_EQ(cam->viewport, kOwn);
}

TEST_F(AdsTest, TheGameplayCameraMakesRoomForTheBannerWhileItShows) {
    GameControllerScript& gc = playLevel(0);
    Camera& cam = *gc.mainCamera;
    const Vec4 own = cam.viewport;
    const Vec4 reduced = cam.getComponent<BannerCameraAdjustment>()->rect;
    // With equal heights the later comparisons could not tell a reduced viewport from an untouched
    // one.
    ASSERT_LT(reduced.w, own.w);
    // Stops 0.1 s short of the load time; the 0.2 s below then ends 0.1 s past it.
    runSeconds(MobileAds::kLoadSeconds - 0.1);
    EXPECT_EQ(cam.viewport, own) << "no banner yet";
    runSeconds(0.2);
    ASSERT_TRUE(AdsCallerManager::Instance()->IsBannerActive);
    EXPECT_EQ(cam.viewport, reduced);
    prefs->setInt("BannerAdCallDBHide", 1);
    runFrames(2);
    EXPECT_EQ(cam.viewport, own);
    prefs->setInt("BannerAdCallDBShow", 1);
    runFrames(2);
    EXPECT_EQ(cam.viewport, reduced);
}

TEST_F(AdsTest, ACameraStartedUnderAShownBannerIsReducedAtOnceAndRestoredExactly) {
    startManager();
    runUntilLoaded();
    ASSERT_TRUE(AdsCallerManager::Instance()->IsBannerActive);
    BannerCameraAdjustment* adjust = nullptr;
    loadScene(30, [&](Scene& s) { adjust = &cameraWithAdjustment(s); });
    runFrames(1);
    EXPECT_EQ(adjust->originalRect, kOwn);
    EXPECT_EQ(adjust->thisCamera->viewport, kReduced);
    // No frame runs between these calls, so the results come from them alone. The second round
    // would expose an originalRect overwritten by the reduced one.
    adjust->IncreseCameraHeight();
    EXPECT_EQ(adjust->thisCamera->viewport, kOwn);
    adjust->ReduceCameraHeight();
    EXPECT_EQ(adjust->thisCamera->viewport, kReduced);
    adjust->IncreseCameraHeight();
    EXPECT_EQ(adjust->thisCamera->viewport, kOwn);
}

} // namespace
} // namespace hh::test
