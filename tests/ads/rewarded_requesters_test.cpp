// The gameplay dialogues' rewarded videos served end to end: the double reward, the skip-level reward,
// a video closed early and one that cannot be had.
#include "ads/ads_test_fixture.h"

#include "platform/ui/text.h"
#include "progress/ppm_ad_caller.h"

#include <gtest/gtest.h>

namespace hh::test {
namespace {

// Ends a level, asks for a rewarded video through the game controller and checks what reaches the
// saved Cash and the screen. Each test starts level 0 and waits until it is playing before it
// clears or fails it. The sdk object serves the ads, and an Escape press closes the one on screen.
// Running for kVideo ends half a second after the watch time, when a reward is due.
constexpr double kVideo = RewardedAd::kWatchSeconds + 0.5;

// An active object under an inactive parent counts as not shown, and so does an empty reference.
bool shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

TEST_F(AdsTest, TheDoubleRewardAfterTheFirstLevelPaysASecondTwoThousandOnce) {
    GameControllerScript& gc = playLevel(0);
    runUntilPlaying();
    gc.LevelClear();
    ASSERT_EQ(prefs->getInt("Cash"), 2000);
    gc.DoubleReward();
    // This is kWatchSeconds - 0.5, half a second before the reward is due; the further second
    // below ends half a second after it.
    runSeconds(kVideo - 1.0);
    EXPECT_EQ(prefs->getInt("Cash"), 2000) << "nothing before the video has been watched";
    runSeconds(1.0);
    EXPECT_EQ(prefs->getInt("Cash"), 4000);
    EXPECT_EQ(prefs->getInt("RewardWacthed"), 0) << "taken by the level";
    EXPECT_FALSE(shown(gc.doubleRewardButton));
    EXPECT_EQ(gc.levelClearScore->text, "4000");
    // However often it is pressed again.
    engine->input().pressOnce("Escape");
    // The press takes effect in this frame and closes the watched video, so an ad found at the end
    // could only be a second one.
    runFrames(1);
    gc.DoubleReward();
    runSeconds(kVideo + 1.0);
    EXPECT_EQ(prefs->getInt("Cash"), 4000);
    EXPECT_EQ(sdk.fullScreenAd(), nullptr) << "no second video was shown";
}

TEST_F(AdsTest, TheSkipLevelRewardClearsAFailedLevel) {
    GameControllerScript& gc = playLevel(0);
    runUntilPlaying();
    gc.LevelFailed();
    // The interstitial accepts the back key only after its closing delay, and it must be gone
    // before the rewarded video is asked for.
    runSeconds(InterstitialAd::kCloseAfterSeconds + 0.1);
    engine->input().pressOnce("Escape"); // the level-fail interstitial
    runFrames(1);
    ASSERT_EQ(sdk.fullScreenAd(), nullptr);
    gc.CallSkipLevelAd();
    runSeconds(kVideo);
    EXPECT_EQ(gc.currentState, GameState::isLevelClear);
    EXPECT_EQ(prefs->getInt("Cash"), 2000);
    EXPECT_EQ(prefs->getInt("Level_1_Unlocked"), 1);
}

TEST_F(AdsTest, AVideoClosedEarlyPaysNothingAndSaysNothing) {
    GameControllerScript& gc = playLevel(0);
    runUntilPlaying();
    gc.LevelClear();
    gc.DoubleReward();
    // Has to stay below kWatchSeconds, or the close would no longer be an early one.
    runSeconds(5.0);
    ASSERT_NE(sdk.fullScreenAd(), nullptr);
    engine->input().pressOnce("Escape");
    runFrames(2);
    EXPECT_EQ(sdk.fullScreenAd(), nullptr);
    EXPECT_EQ(gc.currentState, GameState::isLevelClear) << "the back key closed the video only";
    EXPECT_FALSE(shown(gc.NoInternetCanvas));
    EXPECT_FALSE(PPMAdCaller::GetAdClosedCall(AdType::Reward)) << "heard and cleared";
    // Waits out a whole video length, so that a payment arriving late would still be caught.
    runSeconds(kVideo);
    EXPECT_EQ(prefs->getInt("Cash"), 2000);
    EXPECT_TRUE(shown(gc.doubleRewardButton)) << "it may be tried again";
}

TEST_F(AdsTest, WhenNoVideoCanBeHadTheNoticeShowsForTwoSecondsAndNothingIsPaid) {
    // Set before the level loads, so that no video can be filled and kept ready in the meantime.
    sdk.setFill(AdFill::NoFill);
    GameControllerScript& gc = playLevel(0);
    runUntilPlaying();
    gc.LevelClear();
    gc.DoubleReward();
    runFrames(2);
    ASSERT_TRUE(shown(gc.NoInternetCanvas));
    // Together with the next wait this brackets the two seconds: still visible after about 1.9 s,
    // gone after about 2.1 s.
    runSeconds(1.9);
    EXPECT_TRUE(shown(gc.NoInternetCanvas));
    runSeconds(0.2);
    EXPECT_FALSE(shown(gc.NoInternetCanvas));
    runSeconds(kVideo);
    EXPECT_EQ(prefs->getInt("Cash"), 2000);
}

} // namespace
} // namespace hh::test
