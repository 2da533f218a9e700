/*
 * Checks how the ad manager answers the requests that the game leaves as integer latches in the
 * preference store. A test sets a latch to 1, runs frames so that the manager polls it, then looks
 * at three things: the latch, which is back at 0 once taken, the ad the SDK has on screen, and the
 * flags or log lines left for the requester. Loads take simulated time, so most tests run until
 * loading has ended before they ask. Tests that vary the device restart the engine for each case
 * and set the device up before the scene with the manager is loaded.
 */
#include "ads/ads_test_fixture.h"

#include "events/game_event_listener_mb.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "progress/ppm_ad_caller.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace hh::test {
namespace {

using State = std::map<std::string, int>;

// Reads the keys into one map, so a single comparison covers them all and a failure prints every
// latch by name.
State latches(PreferenceStore& p, const std::vector<std::string>& keys) {
    State s;
    for (const auto& k : keys) s[k] = p.getInt(k);
    return s;
}

TEST_F(AdsTest, InterstitialLatchesSetTogetherAreServedOnePerFrameInTheirOrder) {
    startManager();
    runUntilLoaded();
    const std::vector<std::string> keys = {"PauseAdCallDB", "LvlCompleteAdCallDB", "LvlFailedAdCallDB"};
    struct Case {
        std::vector<std::string> set;
        std::vector<State> afterEachFrame;
    };
    // The last case names the failed latch before the complete one and still expects the complete
    // one to be served first: the order is the manager's own, not the order in which the latches
    // were set.
    const Case cases[] = {
        {{"PauseAdCallDB", "LvlCompleteAdCallDB", "LvlFailedAdCallDB"},
         {{{"PauseAdCallDB", 0}, {"LvlCompleteAdCallDB", 1}, {"LvlFailedAdCallDB", 1}},
          {{"PauseAdCallDB", 0}, {"LvlCompleteAdCallDB", 0}, {"LvlFailedAdCallDB", 1}},
          {{"PauseAdCallDB", 0}, {"LvlCompleteAdCallDB", 0}, {"LvlFailedAdCallDB", 0}}}},
        {{"PauseAdCallDB", "LvlFailedAdCallDB"},
         {{{"PauseAdCallDB", 0}, {"LvlCompleteAdCallDB", 0}, {"LvlFailedAdCallDB", 1}},
          {{"PauseAdCallDB", 0}, {"LvlCompleteAdCallDB", 0}, {"LvlFailedAdCallDB", 0}}}},
        {{"LvlFailedAdCallDB", "LvlCompleteAdCallDB"},
         {{{"PauseAdCallDB", 0}, {"LvlCompleteAdCallDB", 0}, {"LvlFailedAdCallDB", 1}},
          {{"PauseAdCallDB", 0}, {"LvlCompleteAdCallDB", 0}, {"LvlFailedAdCallDB", 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set.size());
        for (const auto& k : c.set) prefs->setInt(k, 1);
        // Messages of the previous case would otherwise be counted below.
        log.clear();
        runFrames(1);
        EXPECT_EQ(log.count("HandleInterstitialOpened event received"), 1) << "one interstitial in the first frame";
        ASSERT_NE(sdk.fullScreenAd(), nullptr);
        for (size_t f = 0; f < c.afterEachFrame.size(); ++f) {
            // Frame 0 has already run above, so only the later states need a frame of their own.
            if (f > 0) runFrames(1);
            EXPECT_EQ(latches(*prefs, keys), c.afterEachFrame[f]) << "frame " << f;
        }
        // The player closes it once the close button is up.
        runSeconds(InterstitialAd::kCloseAfterSeconds + 0.1);
        sdk.fullScreenAd()->close();
        runUntilLoaded();
        // The later latches were cleared while the first interstitial still covered the screen.
        // They are not queued: a full load time after the close, no further interstitial has come
        // up.
        EXPECT_EQ(sdk.fullScreenAd(), nullptr);
    }
}

// Unlike the interstitial latches, which take a frame each, all the latches set here are served
// within one frame, so only the order inside that frame decides the result. With show before hide,
// the banners end hidden.
TEST_F(AdsTest, ShowComesBeforeHideInOneFrameAndTheRewardLatchComesLast) {
    AdsCallerManager& m = startManager();
    runUntilLoaded();
    runFrames(1); // the freshly loaded rectangle is put away
    ASSERT_TRUE(m.IsBannerActive) << "a loaded standard banner shows itself";
    ASSERT_FALSE(m.mRECBannerView->visible());

    // Show and hide of the same banner in one frame: it ends hidden.
    prefs->setInt("MRECAdCallDBShow", 1);
    prefs->setInt("MRECAdCallDBHide", 1);
    prefs->setInt("BannerAdCallDBShow", 1);
    prefs->setInt("BannerAdCallDBHide", 1);
    runFrames(1);
    EXPECT_FALSE(m.mRECBannerView->visible());
    EXPECT_FALSE(m.bannerView->visible());
    EXPECT_FALSE(m.IsBannerActive);
    for (const char* k : {"MRECAdCallDBShow", "MRECAdCallDBHide", "BannerAdCallDBShow", "BannerAdCallDBHide"})
        EXPECT_EQ(latch(k), 0) << k;

    // An interstitial and a rewarded video asked for in one frame: the interstitial is up first, so
    // the video cannot show and its requester hears so.
    prefs->setInt("RewardAdCallDB", 1);
    prefs->setInt("LvlFailedAdCallDB", 1);
    runFrames(1);
    ASSERT_NE(sdk.fullScreenAd(), nullptr);
    EXPECT_EQ(sdk.fullScreenAd()->format(), AdFormat::Interstitial);
    // This flag is how the requester learns of the refusal, since its latch is cleared just as it
    // would be after a success.
    EXPECT_TRUE(PPMAdCaller::GetAdFailedCall(AdType::Reward));
    EXPECT_EQ(latch("RewardAdCallDB"), 0);
}

// Each floor is filled or not on its own, and one request is made. The floor shown is replaced
// because it is used up, and the floors above it because they had failed. With only medium and low
// filled, medium is shown, high and medium are new objects, and low stays ready. When no floor has
// loaded, all three objects stay as they are.
TEST_F(AdsTest, TheWaterfallShowsTheHighestLoadedFloorAndRequestsWhatItUsedUp) {
    struct Case {
        const char* name;
        bool high, medium, low; // filled
        int shown;              // 0 high, 1 medium, 2 low, -1 none
        bool newHigh, newMedium, newLow;
    };
    const Case cases[] = {
        {"high loaded", true, true, true, 0, true, false, false},
        {"only medium and low", false, true, true, 1, true, true, false},
        {"only low", false, false, true, 2, true, true, true},
        {"none loaded", false, false, false, -1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartEngine();
        addGameSystems(*engine, data.path(), defaultContentDir());
        // The fixture's sdk was bound at construction to the first engine, so after a restart the
        // case has to use the SDK returned here.
        MobileAds& ads = addAdsSdk(*engine);
        const std::string units[] = {"house-interstitial-high-floor", "house-interstitial-medium-floor",
                                     "house-interstitial-low-floor"};
        const bool filled[] = {c.high, c.medium, c.low};
        for (int i = 0; i < 3; ++i) ads.setUnitFill(units[i], filled[i] ? AdFill::Fill : AdFill::NoFill);
        device().overrideSystemMemorySize(3072);
        loadScene(20, [this](Scene& s) { buildAdsManager(s, content); });
        AdsCallerManager& m = *AdsCallerManager::Instance();
        runUntilLoaded();
        // Holding the old ads keeps them alive, so a new ad cannot reuse an old address and pass
        // for the same object in the comparisons below. A floor that failed to load still has its
        // object, hence the null checks for every case.
        const std::shared_ptr<InterstitialAd> before[] = {m.intHighFloor, m.intMedFloor, m.intLowFloor};
        for (const auto& b : before) ASSERT_NE(b, nullptr);
        prefs->setInt("LvlCompleteAdCallDB", 1);
        runFrames(1);
        EXPECT_EQ(prefs->getInt("LvlCompleteAdCallDB"), 0) << "served whatever it found";
        const FullScreenAd* up = ads.fullScreenAd();
        // Compared with the object held from before the request, because the manager's own member
        // already points at the replacement.
        const FullScreenAd* expected = c.shown < 0 ? nullptr : before[c.shown].get();
        EXPECT_EQ(up, expected);
        EXPECT_EQ(m.intHighFloor != before[0], c.newHigh);
        EXPECT_EQ(m.intMedFloor != before[1], c.newMedium);
        EXPECT_EQ(m.intLowFloor != before[2], c.newLow);
        if (c.newHigh) {
            // A new object alone would not do; its load must have been started in the same frame.
            EXPECT_TRUE(m.intHighFloor->isLoading());
        }
    }
}

// The request is not kept for later: the latch is cleared although nothing could be shown. What it
// leaves behind is an ad object for each of the three floors.
TEST_F(AdsTest, AnInterstitialAskedForBeforeTheSdkHasStartedRequestsTheWholeWaterfall) {
    AdsCallerManager& m = startManager();
    prefs->setInt("PauseAdCallDB", 1);
    runFrames(1); // polled before the start-up's completion reaches the main thread
    EXPECT_EQ(latch("PauseAdCallDB"), 0);
    EXPECT_EQ(sdk.fullScreenAd(), nullptr);
    ASSERT_NE(m.intHighFloor, nullptr);
    EXPECT_NE(m.intMedFloor, nullptr);
    EXPECT_NE(m.intLowFloor, nullptr);
}

// Memory, the network and a stored preference together decide which ads exist. The case at 512 MB
// stores 0 under LowEnd and still gets none, so the memory floor holds whatever the preference
// says. Where no ads exist, the latches are not polled either and keep their 1.
TEST_F(AdsTest, EachDeviceClassGetsItsAdObjectsOrNone) {
    struct Case {
        const char* name;
        int memoryMb;
        bool reachable;
        int lowEndStored; // -1: decided by memory
        int created;
        bool latchesServed;
    };
    const Case cases[] = {
        {"low-end", 900, true, -1, 0, false},
        {"offline", 3072, false, -1, 0, false},
        {"at the memory floor", 512, true, 0, 0, false},
        // standard banner, mid-range interstitial, rewarded video
        {"mid-range", 1536, true, -1, 3, true},
        // standard and rectangle banners, three floors, rewarded video
        {"full", 3072, true, -1, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartEngine();
        addGameSystems(*engine, data.path(), defaultContentDir());
        MobileAds& ads = addAdsSdk(*engine);
        device().setReachable(c.reachable);
        // With -1 the key is left unset. The value has to be stored before the scene is loaded, so
        // that the new manager finds it.
        if (c.lowEndStored >= 0) prefs->setInt("LowEnd", c.lowEndStored);
        device().overrideSystemMemorySize(c.memoryMb);
        loadScene(20, [this](Scene& s) { buildAdsManager(s, content); });
        runUntilLoaded();
        // Counted before any latch is set, so these are the ads made at start-up alone.
        EXPECT_EQ(ads.adsCreated(), c.created);
        for (const char* k : {"PauseAdCallDB", "MRECAdCallDBShow", "RewardAdCallDB"}) prefs->setInt(k, 1);
        runSeconds(1.0);
        // Only the classes without ads are counted a second time, since serving a latch can
        // request replacements in the others.
        if (c.created == 0) {
            EXPECT_EQ(ads.adsCreated(), 0) << "nor later, when asked for ads";
        }
        EXPECT_EQ(prefs->getInt("PauseAdCallDB"), c.latchesServed ? 0 : 1);
        EXPECT_EQ(prefs->getInt("MRECAdCallDBShow"), c.latchesServed ? 0 : 1);
        EXPECT_EQ(prefs->getInt("RewardAdCallDB"), c.latchesServed ? 0 : 1);
        AdsCallerManager& m = *AdsCallerManager::Instance();
        // The one interstitial in intLowEnd stands in for the three floors on this class of
        // device.
        if (c.memoryMb == 1536) {
            EXPECT_EQ(m.mRECBannerView, nullptr) << "a mid-range device has no rectangle";
            EXPECT_NE(m.intLowEnd, nullptr);
            EXPECT_EQ(m.intHighFloor, nullptr);
        }
    }
}

// Loading ends before the connection drops, so an interstitial is ready when it returns and a
// single frame is enough both to take the latch and to show it.
TEST_F(AdsTest, LatchesWaitWhileTheDeviceIsOfflineAndAreServedInTheFirstFrameBack) {
    startManager();
    runUntilLoaded();
    device().setReachable(false);
    prefs->setInt("LvlFailedAdCallDB", 1);
    runSeconds(2.0);
    EXPECT_EQ(latch("LvlFailedAdCallDB"), 1);
    EXPECT_EQ(sdk.fullScreenAd(), nullptr);
    device().setReachable(true);
    runFrames(1);
    EXPECT_EQ(latch("LvlFailedAdCallDB"), 0);
    EXPECT_NE(sdk.fullScreenAd(), nullptr);
}

// Payment depends on the time watched and not on the closing: the video that is never closed pays,
// and so does the one closed a second after the end. The stored flag, the raised event and the log
// line must agree in each case.
TEST_F(AdsTest, ARewardedVideoPaysOnlyWhenWatchedToItsEnd) {
    struct Case {
        const char* name;
        double closeAfter; // seconds after it opened; <0 never
        bool paid;
    };
    const Case cases[] = {
        {"closed at once", 0.1, false},
        {"closed just before the end", RewardedAd::kWatchSeconds - 0.1, false},
        {"watched to the end", -1.0, true},
        {"closed after the end", RewardedAd::kWatchSeconds + 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartEngine();
        addGameSystems(*engine, data.path(), defaultContentDir());
        MobileAds& ads = addAdsSdk(*engine);
        device().overrideSystemMemorySize(3072);
        loadScene(20, [this](Scene& s) { buildAdsManager(s, content); });
        log.clear();
        // Fetched anew for each case, because the event asset belongs to the engine that was just
        // restarted.
        GameEvent& rewarded = engine->assets().get<GameEvent>("onRewardComplete");
        int raised = 0;
        SceneObject& ear = engine->scenes().persistentScene().createObject("Ear");
        auto& l = ear.addComponent<GameEventListenerCallbackList>();
        l.listener.Event = &rewarded;
        l.toInvokeOnRaise.add([&raised] { ++raised; });
        runUntilLoaded();
        prefs->setInt("RewardAdCallDB", 1);
        runFrames(1);
        ASSERT_NE(ads.fullScreenAd(), nullptr);
        ASSERT_EQ(ads.fullScreenAd()->format(), AdFormat::Rewarded);
        // The case that is never closed runs five seconds past the end, so the reward has had its
        // moment before the checks.
        const double closeAt = c.closeAfter < 0 ? RewardedAd::kWatchSeconds + 5.0 : c.closeAfter;
        runSeconds(closeAt);
        if (c.closeAfter >= 0) {
            engine->input().pressOnce("Escape");
            runFrames(1);
            EXPECT_EQ(ads.fullScreenAd(), nullptr) << "Escape closes it";
            EXPECT_FALSE(engine->quitRequested()) << "the back key went to the ad, not to the game";
        }
        // Time runs on after an early close, so a reward that was only delayed by it would still
        // be caught.
        runSeconds(20.0);
        EXPECT_EQ(prefs->getInt("RewardWacthed"), c.paid ? 1 : 0);
        EXPECT_EQ(raised, c.paid ? 1 : 0);
        EXPECT_EQ(log.count("HandleRewardBasedVideoRewarded event received for 2000 Cash"), c.paid ? 1 : 0);
        if (c.closeAfter >= 0) {
            // The closed flag means closed without a reward, so it stays false for the video
            // closed after its end.
            EXPECT_EQ(PPMAdCaller::GetAdClosedCall(AdType::Reward), !c.paid);
        }
    }
}

TEST_F(AdsTest, TheRewardComesAtFifteenSecondsAndNotBefore) {
    startManager();
    runUntilLoaded();
    prefs->setInt("RewardAdCallDB", 1);
    runFrames(1);
    // The cast checks two things at once: that an ad is up, and that it is a rewarded one.
    auto* video = dynamic_cast<RewardedAd*>(sdk.fullScreenAd());
    ASSERT_NE(video, nullptr);
    runSeconds(RewardedAd::kWatchSeconds - 0.1);
    EXPECT_EQ(prefs->getInt("RewardWacthed"), 0);
    // With a tenth of a second left the label still says 1 s, so the countdown rounds up.
    EXPECT_EQ(engine->scenes().persistentScene().find("AdRewarded/CountdownBar/Countdown")->getComponent<Text>()->text,
              "Reward in 1 s: 2000 Cash");
    runSeconds(0.2);
    EXPECT_EQ(prefs->getInt("RewardWacthed"), 1);
}

TEST_F(AdsTest, AVideoAskedForWhileItLoadsPlaysWhenItHasLoaded) {
    // Set before the manager starts, because its first loads begin there and must already be slow
    // ones.
    sdk.setFill(AdFill::Slow);
    startManager();
    runSeconds(1.0);
    prefs->setInt("RewardAdCallDB", 1);
    runFrames(1);
    EXPECT_EQ(latch("RewardAdCallDB"), 0) << "taken at once";
    // The latch is gone, so this state inside the manager is all that remembers the request until
    // the load ends.
    EXPECT_TRUE(AdsCallerManager::Instance()->rewardWaitingForLoad());
    EXPECT_EQ(sdk.fullScreenAd(), nullptr);
    EXPECT_FALSE(PPMAdCaller::GetAdFailedCall(AdType::Reward));
    // The second before the request, its one frame and this wait add up to the slow load time plus
    // a frame, which is just enough for the load to end and the video to open.
    runSeconds(MobileAds::kSlowLoadSeconds - 1.0);
    ASSERT_NE(sdk.fullScreenAd(), nullptr);
    EXPECT_EQ(sdk.fullScreenAd()->format(), AdFormat::Rewarded);
}

TEST_F(AdsTest, WithNoFillTheRequesterHearsThatNoVideoCanBeShown) {
    sdk.setFill(AdFill::NoFill);
    startManager();
    for (const double askAt : {0.0, 2.0}) { // while the first load runs, and after it has failed
        SCOPED_TRACE(askAt);
        runSeconds(askAt);
        prefs->setInt("RewardAdCallDB", 1);
        // Long enough for a load that is running, or one started by the request, to end without a
        // fill.
        runSeconds(MobileAds::kLoadSeconds + 0.1);
        EXPECT_TRUE(PPMAdCaller::GetAdFailedCall(AdType::Reward));
        EXPECT_EQ(sdk.fullScreenAd(), nullptr);
        // Reset by hand, or the second request would pass on the flag left by the first.
        PPMAdCaller::SetAdFailedCall(AdType::Reward, false);
    }
}

// The key is pressed a tenth of a second before the close button appears and again a tenth after.
// The early press must have no effect, not even later: the button is still found active after it,
// and a second press is needed to close the ad.
TEST_F(AdsTest, AnInterstitialClosesOnlyOnceItsCloseButtonIsUp) {
    startManager();
    runUntilLoaded();
    const std::pair<const char*, const char*> keys[] = {{"Escape", "the back key"}, {"PadB", "the pad's B"}};
    for (const auto& [key, name] : keys) {
        SCOPED_TRACE(name);
        prefs->setInt("LvlCompleteAdCallDB", 1);
        runFrames(1);
        ASSERT_NE(sdk.fullScreenAd(), nullptr);
        SceneObject* close = engine->scenes().persistentScene().find("AdInterstitial/Close");
        ASSERT_NE(close, nullptr);
        runSeconds(InterstitialAd::kCloseAfterSeconds - 0.1);
        EXPECT_FALSE(close->activeInHierarchy());
        engine->input().pressOnce(key);
        runFrames(1);
        EXPECT_NE(sdk.fullScreenAd(), nullptr) << "too early";
        runSeconds(0.2);
        EXPECT_TRUE(close->activeInHierarchy());
        engine->input().pressOnce(key);
        runFrames(1);
        EXPECT_EQ(sdk.fullScreenAd(), nullptr);
        runUntilLoaded(); // the used floor loads again
    }
    // And by its button, as a finger would.
    prefs->setInt("LvlCompleteAdCallDB", 1);
    runFrames(1);
    runSeconds(InterstitialAd::kCloseAfterSeconds + 0.1);
    // The tap reports whether it hit the button, so a covered or hidden button fails here and not
    // at the later check.
    ASSERT_TRUE(engine->system<UiSystem>().tap("AdInterstitial/Close"));
    runFrames(1);
    EXPECT_EQ(sdk.fullScreenAd(), nullptr);
    EXPECT_TRUE(log.contains("HandleInterstitialClosed event received"));
}

// The rectangle is put away after loading, so it has to be asked for first, or its check would
// prove nothing. No frame runs between the event and the checks: the banners are hidden within the
// call of Raise.
TEST_F(AdsTest, TheLevelClearEventHidesEveryBanner) {
    AdsCallerManager& m = startManager();
    runUntilLoaded();
    prefs->setInt("MRECAdCallDBShow", 1);
    runFrames(1);
    ASSERT_TRUE(m.bannerView->visible());
    ASSERT_TRUE(m.mRECBannerView->visible());
    engine->assets().get<GameEvent>("onLevelClearEvent").Raise();
    EXPECT_FALSE(m.bannerView->visible());
    EXPECT_FALSE(m.mRECBannerView->visible());
    EXPECT_FALSE(m.IsBannerActive);
}

TEST_F(AdsTest, BannersShowOnlyOnAScreenOfAtLeast1280By720) {
    // The portrait screen has more pixels than 1280 x 720 but is only 1080 wide, and the last one
    // misses the width by a single pixel.
    const std::pair<std::pair<int, int>, bool> screens[] = {{{1280, 720}, true}, {{1080, 1920}, false}, {{1279, 720}, false}};
    for (const auto& [size, shows] : screens) {
        SCOPED_TRACE(size.first);
        restartEngine();
        addGameSystems(*engine, data.path(), defaultContentDir());
        addAdsSdk(*engine);
        device().setScreenSize(size.first, size.second);
        device().overrideSystemMemorySize(3072);
        loadScene(20, [this](Scene& s) { buildAdsManager(s, content); });
        runUntilLoaded();
        AdsCallerManager& m = *AdsCallerManager::Instance();
        EXPECT_EQ(m.bannerView->visible(), shows) << "once loaded";
        prefs->setInt("BannerAdCallDBShow", 1);
        prefs->setInt("MRECAdCallDBShow", 1);
        // On a screen that is too small, asking through the latches changes nothing, although both
        // banner objects exist and have loaded.
        runFrames(1);
        EXPECT_EQ(m.IsBannerActive, shows);
        EXPECT_EQ(m.bannerView->visible(), shows);
        EXPECT_EQ(m.mRECBannerView->visible(), shows);
    }
}

// The first manager outlives the change of scene, so the reference to it stays valid while the
// second scene brings its own. An unchanged count of created ads shows that the newcomer requested
// none before it went.
TEST_F(AdsTest, ASecondManagerRemovesItselfAndTheFirstKeepsItsAds) {
    AdsCallerManager& first = startManager();
    runUntilLoaded();
    const auto video = first.rewardBasedVideo;
    const int created = sdk.adsCreated();
    loadScene(21, [this](Scene& s) { buildAdsManager(s, content); });
    runUntilLoaded();
    EXPECT_EQ(AdsCallerManager::Instance(), &first);
    EXPECT_EQ(engine->findObjectsOfType<AdsCallerManager>().size(), 1u);
    EXPECT_EQ(first.rewardBasedVideo, video);
    EXPECT_EQ(sdk.adsCreated(), created);
}

} // namespace
} // namespace hh::test
