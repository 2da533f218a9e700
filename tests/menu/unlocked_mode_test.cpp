// The gameplay scene's mode-unlock notice: which cleared levels open which mode, its text and
// picture, its two buttons, and gate numbers replaced at run time.
#include "events/value_assets.h"
#include "fixtures/menu_fixture.h"
#include "gameplay/level.h"
#include "menu/unlocked_mode.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace hh::test {
namespace {

// Plays a level, clears it and checks what the unlock notice shows, what is saved in the prefs and
// which buttons can be reached. The tests go through clear(), which starts the level, waits for
// play to begin and calls LevelClear() on the controller that playLevel() returned. notice() looks
// the component up afresh on each call and dereferences it unchecked, so use it only once the
// gameplay scene is up.
class UnlockedModeTest : public MenuTest {
protected:
    UnlockedMode& notice() { return *engine->findObjectOfType<UnlockedMode>(); }
    bool noticeShown() { return notice().getComponent<Canvas>()->enabled(); }
    void clear(int level) {
        GameControllerScript& gc = playLevel(level);
        runUntilPlaying();
        gc.LevelClear();
    }
    // The mode name goes in exactly as given, so "HardParking" stays one word, and the space after
    // the question mark counts because the texts are compared for equality.
    static std::string textFor(const char* mode) {
        return std::string("You have Unlocked ") + mode +
               " Mode.\nDo you want to continue playing the current mode or try the new one? ";
    }
    static constexpr const char* kBox = "ModeUnlockedNotice/Dim/Box/";
};

TEST_F(UnlockedModeTest, ClearingTheLevelBeforeAModesFirstShowsItsNoticeAndUnlocksIt) {
    struct Case {
        int cleared;
        const char* mode; // null: no notice
        int modeNumber;
        int firstLevel;
    };
    for (const Case& c :
         {Case{5, "Career", 1, 6}, Case{13, "HardParking", 2, 14}, Case{4, nullptr, 0, 0}, Case{6, nullptr, 0, 0}}) {
        // Cases 4 and 6 run after 5 and 13 and expect neither mode key to exist, so the loop
        // depends on the relaunch not carrying over what earlier cases saved.
        relaunch(false);
        clear(c.cleared);
        EXPECT_EQ(noticeShown(), c.mode != nullptr) << c.cleared;
        if (!c.mode) {
            EXPECT_FALSE(prefs->hasKey("Mode_1_Unlocked")) << c.cleared;
            EXPECT_FALSE(prefs->hasKey("Mode_2_Unlocked")) << c.cleared;
            continue;
        }
        EXPECT_EQ(notice().modeUnlockText->text, textFor(c.mode));
        EXPECT_EQ(notice().modeImage->sprite, "star");
        EXPECT_EQ(prefs->getInt(PrefsManager::modeUnlockedKey(c.modeNumber)), 1) << c.mode;
        EXPECT_TRUE(PrefsManager::GetLevelUnlocked(c.firstLevel)) << c.mode;
        EXPECT_FALSE(notice().isInfinite);
        // Shown over the level-clear dialogue.
        EXPECT_TRUE(reachable(std::string(kBox) + "TryModeButton"));
        EXPECT_FALSE(reachable("Dialogues/LevelClearDialogue/Box/NextButton"));
    }
}

TEST_F(UnlockedModeTest, KeepPlayingPutsTheNoticeAwayAndTryingTheModeStartsItsFirstLevel) {
    clear(5);
    tap(std::string(kBox) + "KeepPlayingButton");
    EXPECT_FALSE(noticeShown());
    EXPECT_TRUE(reachable("Dialogues/LevelClearDialogue/Box/NextButton"));

    // Level 5 is cleared again without a relaunch, so the notice has to come up a second time
    // although the first clear already recorded mode 1.
    clear(5);
    tap(std::string(kBox) + "TryModeButton");
    EXPECT_EQ(prefs->getInt("SelectedLevel"), 6);
    runFrames(1);
    LevelController* levels = engine->findObjectOfType<LevelController>();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->selected(), levels->allLevels[6].get());
}

TEST_F(UnlockedModeTest, TheLevelClearKeysWaitUntilTheNoticeIsPutAway) {
    clear(5);
    ASSERT_TRUE(noticeShown());
    // Holds the key for one frame and releases it for another, so each call is a new press. The
    // closing Return needs this, as the loop has already used that key.
    const auto press = [this](const char* key) {
        engine->input().setKey(key, true);
        runFrames(1);
        engine->input().setKey(key, false);
        runFrames(1);
    };
    for (const char* key : {"Return", "R", "M", "D"}) {
        press(key);
        EXPECT_EQ(engine->findObjectOfType<GameControllerScript>()->currentState, GameState::isLevelClear) << key;
        EXPECT_EQ(prefs->getInt("RewardAdCallDB"), 0) << key;
    }
    tap(std::string(kBox) + "KeepPlayingButton");
    runFrames(1);
    press("Return");
    EXPECT_EQ(prefs->getInt("SelectedLevel"), 6) << "Next, once the notice is away";
}

TEST_F(UnlockedModeTest, GateNumbersChangedAtRunTimeMoveTheNoticeAndTheLastMatchStaysShown) {
    struct Case {
        int career, hardParking;
        const char* shown;
        std::vector<int> modesOpened;
    };
    // The gate is compared with the level after the cleared one: clearing 4 gives 5. With gates 5
    // and 14 only Career matches; with 5 and 5 both modes are unlocked, and the text and
    // selectedProps end up with HardParking.
    for (const Case& c : {Case{5, 14, "Career", {1}}, Case{5, 5, "HardParking", {1, 2}}}) {
        relaunch(false);
        // As the remote configuration would, before the gameplay scene is built.
        engine->assets().get<IntValue>("CareerUnlockLevel").SetValue(c.career);
        engine->assets().get<IntValue>("HardParkingUnlockLevel").SetValue(c.hardParking);
        clear(4);
        ASSERT_TRUE(noticeShown());
        EXPECT_EQ(notice().modeUnlockText->text, textFor(c.shown));
        for (int mode : c.modesOpened) EXPECT_EQ(prefs->getInt(PrefsManager::modeUnlockedKey(mode)), 1) << mode;
        EXPECT_EQ(notice().selectedProps.modeType, c.modesOpened.size() == 2 ? ModeType::HardParking : ModeType::Career);
    }
}

} // namespace
} // namespace hh::test
