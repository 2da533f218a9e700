// Progress keys, the boolean storage form and the ad-request latches.
#include "fixtures/engine_fixture.h"
#include "progress/ppm_ad_caller.h"
#include "progress/prefs_manager.h"

namespace hh::test {
namespace {

// Pins down how progress, settings and ad requests are stored. The static PrefsManager and
// PPMAdCaller functions work on the same store as the fixture's prefs object, so a test can write
// through one side and read the raw key through the other. An ad request leaves up to three marks
// in the store: a latch, the placement's name and the last on/off value for its ad type. The last
// placement is also remembered outside the store, and that copy can differ from the stored name.
class PrefsManagerTest : public EngineTest {};

// GetBool falls back to its default when the key is missing. A key that is present gives true for
// the integer 1, so 2 is false even with a default of true.
TEST_F(PrefsManagerTest, BooleansAreTrueOnlyForExactlyOne) {
    prefs->setInt("Flag", 2);
    EXPECT_FALSE(PrefsManager::GetBool("Flag"));
    EXPECT_FALSE(PrefsManager::GetBool("Flag", true)) << "a present key ignores the default";
    prefs->setInt("Flag", 1);
    EXPECT_TRUE(PrefsManager::GetBool("Flag"));
    EXPECT_FALSE(PrefsManager::GetBool("Missing"));
    EXPECT_TRUE(PrefsManager::GetBool("Missing", true));
    // The key is present but holds a float, so the value 1.0 does not count as the integer 1.
    prefs->setFloat("Fraction", 1.0f);
    EXPECT_FALSE(PrefsManager::GetBool("Fraction")) << "a float is not a boolean";
    EXPECT_TRUE(PrefsManager::SetBool("Written", true));
    EXPECT_EQ(prefs->getInt("Written"), 1);
    PrefsManager::SetBool("Written", false);
    // A default of 7 shows that false is stored as 0 and the key is not removed.
    EXPECT_EQ(prefs->getInt("Written", 7), 0);
}

// The numbered calls use different numbers, so a value written under the wrong key or index would
// show up.
TEST_F(PrefsManagerTest, ProgressOperationsWriteTheirKeys) {
    PrefsManager::SetLevelUnlock(12);
    PrefsManager::SetLevelComplete(3);
    PrefsManager::SetModeUnlock(2);
    PrefsManager::SetUnlockedVehicle(4);
    PrefsManager::SetSelectedVehicle(5);
    PrefsManager::SetSelectedLevel(6);
    PrefsManager::SetFreeRoam(true);
    PrefsManager::SetMultiplayer(true);
    PrefsManager::SetInfiniteDrive(true);
    PrefsManager::SetSound(true);
    PrefsManager::SetMusic(false);
    // These strings are the save format: renaming one would lose progress already stored under it.
    // Vehicle keys have a space before the number, while level and mode keys have underscores
    // around it.
    const std::vector<std::pair<std::string, int>> expected{
        {"Level_12_Unlocked", 1}, {"Level_3_Completed", 1}, {"Mode_2_Unlocked", 1}, {"Vehicle 4", 1},
        {"SelectedVehicle", 5},   {"SelectedLevel", 6},     {"FreeRoam", 1},        {"Multiplayer", 1},
        {"InfiniteDrive", 1},     {"Sound", 1},             {"Music", 0}};
    for (const auto& [key, value] : expected) {
        // Music is expected to be 0, so the key's presence is checked as well as its value.
        EXPECT_TRUE(prefs->hasKey(key)) << key;
        EXPECT_EQ(prefs->getInt(key, -1), value) << key;
    }
    EXPECT_TRUE(PrefsManager::GetLevelUnlocked(12));
    // Unlocking level 12 must not open its neighbour.
    EXPECT_FALSE(PrefsManager::GetLevelUnlocked(13));
    EXPECT_TRUE(PrefsManager::GetLevelCompleted(3));
    EXPECT_TRUE(PrefsManager::GetUnlockedVehicle(4));
    EXPECT_EQ(PrefsManager::GetSelectedLevel(), 6);
    EXPECT_TRUE(PrefsManager::IsFreeRoam() && PrefsManager::IsMultiplayer() && PrefsManager::GetInfiniteDrive());
}

// Spending is an increase by a negative amount: 2000 - 1500 leaves 500. Score has no key at first
// and counts from 0, so two additions of 2000 make 4000.
TEST_F(PrefsManagerTest, CashAndScoreAccumulate) {
    prefs->setInt("Cash", 2000);
    PrefsManager::IncreaseCash(-1500);
    EXPECT_EQ(prefs->getInt("Cash"), 500);
    EXPECT_EQ(PrefsManager::GetCashString(), "500");
    PrefsManager::IncreaseScore(2000);
    PrefsManager::IncreaseScore(2000);
    EXPECT_EQ(prefs->getInt("Score"), 4000);
    prefs->setInt("Cash", 1234567);
    EXPECT_EQ(PrefsManager::GetCashString(), "1234567") << "no digit grouping";
}

// The default is given by the getter without being written, so a missing key still means that no
// location was chosen.
TEST_F(PrefsManagerTest, InfiniteDriveLocationDefaultsToDesert) {
    EXPECT_EQ(PrefsManager::GetInfiniteDriveLocation(), "Desert");
    EXPECT_FALSE(prefs->hasKey("InfiniteDriveLocation")) << "reading stores nothing";
    // The setter takes the enum but the store holds its name, so the names are part of the save
    // format.
    PrefsManager::SetInfiniteDriveLocation(InfinteModeTracksType::Snow);
    EXPECT_EQ(prefs->getString("InfiniteDriveLocation"), "Snow");
    EXPECT_EQ(PrefsManager::GetInfiniteDriveLocation(), "Snow");
}

// One ad request and the marks it should leave: the first three fields are the arguments of
// SetAdCall, the last two the keys to look for.
struct AdCallCase {
    AdType type;
    AdLocation location;
    bool onOrNot;
    const char* latch; // nullptr: no latch
    const char* adCallKey;
};

// What picks the latch depends on the ad type. Interstitials go by placement, rewards share one
// latch whatever the placement, and MREC goes by the flag, true for show and false for hide. For
// the other two types a false flag still sets the latch: LevelClear with false stores 1 in its
// latch and 0 in AdCall_Interstitial.
TEST_F(PrefsManagerTest, SetAdCallWritesLatchPlacementAndLastCall) {
    const AdCallCase cases[] = {
        {AdType::Interstitial, AdLocation::LevelClear, false, "LvlCompleteAdCallDB", "AdCall_Interstitial"},
        {AdType::Interstitial, AdLocation::LevelPause, true, "PauseAdCallDB", "AdCall_Interstitial"},
        {AdType::Interstitial, AdLocation::LevelFail, true, "LvlFailedAdCallDB", "AdCall_Interstitial"},
        {AdType::Interstitial, AdLocation::MainMenu, true, "LoadAdCallDB", "AdCall_Interstitial"},
        {AdType::Interstitial, AdLocation::MenuReward, true, nullptr, "AdCall_Interstitial"},
        {AdType::Reward, AdLocation::LevelSkipReward, true, "RewardAdCallDB", "AdCall_Reward"},
        {AdType::Reward, AdLocation::MenuReward, false, "RewardAdCallDB", "AdCall_Reward"},
        {AdType::MREC, AdLocation::MREC, true, "MRECAdCallDBShow", "AdCall_MREC"},
        {AdType::MREC, AdLocation::MREC, false, "MRECAdCallDBHide", "AdCall_MREC"},
    };
    // The whole list is checked for each request, so a latch set by mistake is caught, also for
    // the interstitial at MenuReward that should set none.
    const char* latches[] = {"LvlCompleteAdCallDB", "PauseAdCallDB", "LvlFailedAdCallDB", "LoadAdCallDB",
                             "RewardAdCallDB", "MRECAdCallDBShow", "MRECAdCallDBHide"};
    for (const AdCallCase& c : cases) {
        // Latches stay set once written, so without a fresh store the rows before would show up in
        // this one.
        prefs->openInMemory();
        PPMAdCaller::SetAdCall(c.type, c.location, c.onOrNot);
        const std::string where = std::string(toString(c.type)) + "/" + std::string(toString(c.location));
        for (const char* l : latches) {
            // The null test must come first, because comparing a std::string with a null pointer
            // is undefined.
            const bool expectSet = c.latch && std::string(l) == c.latch;
            EXPECT_EQ(prefs->getInt(l), expectSet ? 1 : 0) << where << " latch " << l;
        }
        EXPECT_EQ(prefs->getString("AdLocation"), toString(c.location)) << where;
        EXPECT_EQ(prefs->getInt(c.adCallKey, -1), c.onOrNot ? 1 : 0) << where;
        EXPECT_EQ(PPMAdCaller::GetAdCall(c.type), c.onOrNot) << where;
        EXPECT_EQ(PPMAdCaller::lastAdLocation(), c.location) << where;
    }
}

// Before a request has been made the last placement reads as MainMenu. CloseAd is the exception to
// the rule that a request replaces it: the remembered placement stays at LevelSkipReward while the
// stored name becomes CloseAd.
TEST_F(PrefsManagerTest, CloseAdLeavesTheLastPlacementButIsStillStoredByName) {
    EXPECT_EQ(PPMAdCaller::lastAdLocation(), AdLocation::MainMenu);
    PPMAdCaller::SetAdCall(AdType::Reward, AdLocation::LevelSkipReward, true);
    PPMAdCaller::SetAdCall(AdType::Interstitial, AdLocation::CloseAd, true);
    EXPECT_EQ(PPMAdCaller::lastAdLocation(), AdLocation::LevelSkipReward);
    EXPECT_EQ(prefs->getString("AdLocation"), "CloseAd");
}

TEST_F(PrefsManagerTest, LatchesCollapseAndShowAndHideAreIndependent) {
    PPMAdCaller::SetAdCall(AdType::Interstitial, AdLocation::LevelPause, true);
    PPMAdCaller::SetAdCall(AdType::Interstitial, AdLocation::LevelPause, true);
    // A latch is a flag and not a counter, so a repeated request leaves it at 1.
    EXPECT_EQ(prefs->getInt("PauseAdCallDB"), 1) << "two requests before a poll are one";
    PPMAdCaller::showHideSimpleBanner(true);
    // Hiding does not clear an earlier show. Both latches stay set, so a reader cannot tell from
    // them which request came last.
    PPMAdCaller::showHideSimpleBanner(false);
    PPMAdCaller::showHideSmarttBanner(true);
    // The rectangular banner shares the MREC latches and has none under its own name.
    PPMAdCaller::showHideRectBanner(false);
    EXPECT_EQ(prefs->getInt("BannerAdCallDBShow"), 1);
    EXPECT_EQ(prefs->getInt("BannerAdCallDBHide"), 1);
    EXPECT_EQ(prefs->getInt("SmartBannerAdCallDBShow"), 1);
    EXPECT_FALSE(prefs->hasKey("SmartBannerAdCallDBHide"));
    EXPECT_EQ(prefs->getInt("MRECAdCallDBHide"), 1);
    // Completion has a key of its own for the ad type, and unlike a latch it can be set back to
    // false by the same call.
    PPMAdCaller::SetAdCompleteCall(AdType::Reward, true);
    EXPECT_TRUE(PPMAdCaller::GetAdCompleteCall(AdType::Reward));
    EXPECT_EQ(prefs->getInt("AdCompleteCall_Reward"), 1);
    PPMAdCaller::SetAdCompleteCall(AdType::Reward, false);
    EXPECT_FALSE(PPMAdCaller::GetAdCompleteCall(AdType::Reward));
}

// The remembered placement lives as long as the run does; after a restart it is back at its
// starting value, MainMenu.
TEST_F(PrefsManagerTest, LastPlacementStartsAgainWithEveryRun) {
    PPMAdCaller::SetAdCall(AdType::Reward, AdLocation::LevelClearReward, true);
    restartEngine();
    EXPECT_EQ(PPMAdCaller::lastAdLocation(), AdLocation::MainMenu);
}

} // namespace
} // namespace hh::test
