// The house-ads SDK on its own: start-up handed to the main thread, loads that end after their wait,
// banners that show themselves unless hidden, and the adaptive banner example.
#include "ads/adaptive_banner_ad.h"
#include "ads/ads_test_fixture.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace hh::test {
namespace {

TEST_F(AdsTest, StartUpCompletesOnTheSdksThreadAndItsWorkRunsOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    // Atomic because the SDK's thread writes it while the main thread goes on. The two variables
    // below can be plain, as only work handed to the main thread touches them.
    std::atomic<bool> completedElsewhere{false};
    std::thread::id ranOn;
    int ran = 0;
    sdk.initialize([&] {
        completedElsewhere = std::this_thread::get_id() != mainThread;
        sdk.runOnMainThread([&] {
            ranOn = std::this_thread::get_id();
            ++ran;
        });
    });
    EXPECT_EQ(ran, 0) << "nothing touches the game before a frame";
    // One frame has to bring both the completion and the work it queued, since the callbacks refer
    // to locals of this test.
    runFrames(1);
    EXPECT_TRUE(completedElsewhere);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_TRUE(sdk.initialized());
}

// Each load is looked at a tenth of a second before its wait ends and a tenth after, so one that
// ends too early or too late fails. The events must agree with the state: one loaded event and no
// message, or "No fill" and no loaded event.
TEST_F(AdsTest, ALoadEndsAfterItsWaitFilledOrNotAsTheUnitIsSet) {
    struct Case {
        AdFill fill;
        double wait;
        bool loads;
    };
    const Case cases[] = {{AdFill::Fill, MobileAds::kLoadSeconds, true},
                          {AdFill::Slow, MobileAds::kSlowLoadSeconds, true},
                          {AdFill::NoFill, MobileAds::kLoadSeconds, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fill));
        sdk.setUnitFill("unit", c.fill);
        auto ad = sdk.createInterstitial("unit");
        std::string failure;
        int loaded = 0;
        // Both handlers are attached before the load starts, so neither outcome can be missed.
        ad->OnAdLoaded += [&] { ++loaded; };
        ad->OnAdFailedToLoad += [&](const std::string& m) { failure = m; };
        ad->loadAd(AdRequest::Builder().addKeyword("game").build());
        runSeconds(c.wait - 0.1);
        EXPECT_TRUE(ad->isLoading());
        runSeconds(0.2);
        EXPECT_EQ(ad->isLoaded(), c.loads);
        EXPECT_EQ(loaded, c.loads ? 1 : 0);
        EXPECT_EQ(failure, c.loads ? "" : "No fill");
    }
}

// Hiding a banner that has not loaded is remembered: when the load ends, the banner stays hidden,
// although its view exists in the scene.
TEST_F(AdsTest, ABannerShowsItselfWhenLoadedUnlessItWasHidden) {
    for (const bool hiddenFirst : {false, true}) {
        SCOPED_TRACE(hiddenFirst);
        auto banner = sdk.createBanner("house-banner", AdSize::Banner(), AdPosition::Top);
        if (hiddenFirst) banner->hide();
        banner->loadAd(AdRequest{});
        runSeconds(MobileAds::kLoadSeconds + 0.1);
        EXPECT_EQ(banner->visible(), !hiddenFirst);
        SceneObject* view = engine->scenes().persistentScene().find("AdBanner");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->activeInHierarchy(), !hiddenFirst);
        // A standard banner is 320 x 50 points: on a 1280 x 720 screen, as many pixels.
        EXPECT_FLOAT_EQ(banner->heightInPixels(), 50.0f);
        EXPECT_FLOAT_EQ(banner->widthInPixels(), 320.0f);
        // The next pass looks for a view of the same name, so this one has to be gone by then.
        banner->destroy();
        runFrames(1);
        EXPECT_EQ(engine->scenes().persistentScene().find("AdBanner"), nullptr);
    }
}

TEST_F(AdsTest, TheAdaptiveBannerExampleLoadsAFullWidthBannerAtTheBottomAndLabelsTheScreen) {
    AdaptiveBannerAd* example = nullptr;
    // The component is created inside the scene builder, so its address is carried out through the
    // captured pointer.
    loadScene(40, [&](Scene& s) { example = &s.createObject("Example").addComponent<AdaptiveBannerAd>(); });
    example->adUnitId = "house-adaptive-banner";
    runSeconds(MobileAds::kLoadSeconds + 0.1);
    ASSERT_NE(example->bannerView, nullptr);
    EXPECT_TRUE(example->bannerView->visible());
    EXPECT_EQ(example->bannerView->position(), AdPosition::Bottom);
    // The screen is 1280 pixels wide, and the adaptive banner fills it where a standard one takes
    // 320.
    EXPECT_FLOAT_EQ(example->bannerView->widthInPixels(), 1280.0f);
    EXPECT_TRUE(log.contains("HandleAdLoaded event received"));
    EXPECT_TRUE(log.contains("Ad Height: "));
    const SceneObject* label = engine->scenes().activeScene()->find("AdaptiveBannerLabel/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getComponent<Text>()->text, "Adaptive Banner Example");
    EXPECT_TRUE(label->activeInHierarchy());
    // The label goes at once, without a frame in between.
    example->setEnabled(false);
    EXPECT_FALSE(label->activeInHierarchy());
}

} // namespace
} // namespace hh::test
