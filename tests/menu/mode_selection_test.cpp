// Mode and level selection on the level screen: what opens on a fresh save and through gate levels,
// locks and ticks, the level panel, the level buttons' choices and the panel's Play before any level.
#include "fixtures/menu_fixture.h"
#include "menu/level_button.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/ui_kit.h"

#include <optional>

namespace hh::test {
namespace {

// The order matters: the position in this list is the mode's number, used both as the index into
// ModesButtons and in the Mode_N_Unlocked keys. The names are also the stems of the button and
// level group names in the scene.
const char* const kModeNames[] = {"EasyParking", "Career", "HardParking", "InfiniteDrive", "FreeRoam", "Multiplayer"};

class ModeSelectionTest : public MenuTest {
protected:
    // Gives the numbers of the modes whose buttons can be pressed, in rising order. On the way it
    // checks for each of the six that its lock is shown exactly when the button is not pressable,
    // so a caller tests both by comparing one list.
    std::vector<int> openModes() {
        std::vector<int> out;
        for (int m = 0; m < 6; ++m) {
            const bool open = pressable("LevelScreen/" + std::string(kModeNames[m]) + "Button");
            EXPECT_EQ(shown(modes().ModesButtons[static_cast<size_t>(m)].modeLockObject), !open) << kModeNames[m];
            if (open) out.push_back(m);
        }
        return out;
    }
    // Reads the lock picture on the button, not the save, so it tells what the player sees.
    bool locked(int level) { return shown(modes().levelButtons[static_cast<size_t>(level)]->lockImage->sceneObject()); }
    using MenuTest::shown;
    // An overload declared here hides all functions of that name in the base class, which is why
    // they are brought in by the using line.
    bool shown(SceneObject& o) const { return o.activeInHierarchy(); }
};

TEST_F(ModeSelectionTest, AFreshSaveOpensOnlyTheFirstModeAndItsFirstLevel) {
    openMenu();
    openLevelScreen();
    EXPECT_EQ(menu().selectedLevel, -1) << "no level counted as cleared yet";
    // Nothing was stored beforehand, so opening the menu and the level screen must have written
    // these two keys.
    EXPECT_EQ(prefs->getInt("Mode_0_Unlocked"), 1);
    EXPECT_EQ(prefs->getInt("Level_0_Unlocked"), 1);
    EXPECT_EQ(openModes(), std::vector<int>{0});

    tap("LevelScreen/EasyParkingButton");
    EXPECT_EQ(modes().ModeSelectionHeader->text, "Easy Parking");
    EXPECT_TRUE(pressable(levelPath("EasyParking", 0)));
    EXPECT_FALSE(locked(0));
    for (int level = 1; level < 6; ++level) {
        EXPECT_FALSE(pressable(levelPath("EasyParking", level))) << level;
        EXPECT_TRUE(locked(level)) << level;
    }
    // On a fresh save no level is completed, so the first level has no tick even though it is
    // open.
    for (int level = 0; level < 6; ++level)
        EXPECT_FALSE(shown(modes().levelButtons[static_cast<size_t>(level)]->tickImage->sceneObject()));
}

TEST_F(ModeSelectionTest, AModeOpensOnceItsGateLevelIsUnlockedAndUnlocksItsFirstLevel) {
    // A case stores some keys, then names every mode that must be open, in rising order, and the
    // levels that must be unlocked as a result.
    struct Case {
        const char* name;
        std::vector<std::string> stored;
        std::vector<int> open;
        std::vector<int> levelsUnlocked;
    };
    // Free roam's level number comes after the list's levels.
    const int freeRoamLevel = static_cast<int>(content.levels.size());
    std::vector<std::string> everyLevel;
    for (int i = 0; i <= static_cast<int>(content.levels.size()); ++i) everyLevel.push_back(PrefsManager::levelUnlockedKey(i));
    const std::vector<Case> cases = {
        {"career's first level", {"Level_6_Unlocked"}, {0, 1}, {6}},
        {"halfway through the career", {"Level_10_Unlocked"}, {0, 4}, {freeRoamLevel}},
        {"a mode unlocked by the notice", {"Mode_2_Unlocked"}, {0, 2}, {14}},
        {"the third career level", {"Level_8_Unlocked"}, {0, 3}, {8}},
        // Multiplayer has nothing to play yet and never opens.
        {"every level", everyLevel, {0, 1, 2, 3, 4}, {6, 14, freeRoamLevel}},
    };
    // Each mode looks at its own gate. Level_10_Unlocked alone opens free roam, mode 4, while the
    // career, mode 1, stays shut although level 10 belongs to it. Opening then unlocks the mode's
    // first level: for free roam the number after the list, for mode 2 level 14. For the career
    // the gate and the first level are the same, 6.
    for (const Case& c : cases) {
        relaunch(false);
        for (const std::string& key : c.stored) prefs->setInt(key, 1);
        openMenu();
        openLevelScreen();
        EXPECT_EQ(openModes(), c.open) << c.name;
        // A mode opened through its gate level also gets its own key stored, not just those that
        // had it from the start.
        for (int m : c.open) EXPECT_EQ(prefs->getInt(PrefsManager::modeUnlockedKey(m)), 1) << c.name << " mode " << m;
        for (int level : c.levelsUnlocked) EXPECT_TRUE(PrefsManager::GetLevelUnlocked(level)) << c.name << " level " << level;
        // The last open mode's button pulses.
        EXPECT_EQ(modes().selectedMode.get(), &modes().ModesButtons[static_cast<size_t>(c.open.back())].ModeButton->sceneObject())
            << c.name;
    }
    // The free-roam button, open since level 10 was unlocked, chooses free roam.
    tap("LevelScreen/FreeRoamButton");
    // This goes on from the last case, where every level is unlocked, so both the mode and its one
    // level can be pressed.
    tap(levelPath("FreeRoam", freeRoamLevel));
    EXPECT_EQ(prefs->getInt("SelectedLevel"), freeRoamLevel);
    EXPECT_TRUE(PrefsManager::IsFreeRoam());
}

// A mode with more levels than a page holds shows them ten at a time, with arrows to turn the pages,
// and opens on the page of the furthest level the player may play.
TEST_F(ModeSelectionTest, ALongModeShowsItsLevelsAPageAtATime) {
    // Holds the level numbers of the career in list order. A position in it is the place among the
    // career's levels, which is what the pages go by, while the button names carry the number in
    // the whole list.
    std::vector<int> career;
    for (size_t i = 0; i < content.levels.size(); ++i)
        if (content.levels[i].mode == ModeType::Career) career.push_back(static_cast<int>(i));
    ASSERT_GT(career.size(), 10u) << "the shipped career fills more than a page";
    const std::string group = "LevelScreen/LevelPanel/Box/Levels_Career/";
    const auto onPage = [&](size_t k) { return shown(group + "Level_" + std::to_string(career[k])); };
    // Adding 9 before dividing rounds up: 10 levels give 19 / 10 = 1 page, 11 give 20 / 10 = 2.
    const std::string pages = std::to_string((career.size() + 9) / 10);
    const auto pageLabel = [&] { return engine->scenes().activeScene()->find(group + "Page")->getComponent<Text>()->text; };

    // Level 6 is the first of the career, so with nothing further unlocked the mode opens on page
    // one, which holds places 0 to 9.
    prefs->setInt("Level_6_Unlocked", 1);
    openMenu();
    openLevelScreen();
    tap("LevelScreen/CareerButton");
    EXPECT_TRUE(onPage(0));
    EXPECT_TRUE(onPage(9));
    EXPECT_FALSE(onPage(10)) << "the eleventh is on the next page";
    EXPECT_FALSE(shown(group + "PreviousPage"));
    EXPECT_EQ(pageLabel(), "1 / " + pages);
    tap(group + "NextPage");
    EXPECT_FALSE(onPage(0));
    EXPECT_TRUE(onPage(10));
    EXPECT_TRUE(shown(group + "PreviousPage"));
    EXPECT_EQ(pageLabel(), "2 / " + pages);

    relaunch();
    // With the whole career unlocked the furthest level is its last one, so the panel must open on
    // the last page, where there is no next page to turn to.
    for (int level : career) prefs->setInt(PrefsManager::levelUnlockedKey(level), 1);
    openMenu();
    openLevelScreen();
    tap("LevelScreen/CareerButton");
    EXPECT_TRUE(onPage(career.size() - 1)) << "the furthest level's page";
    EXPECT_FALSE(shown(group + "NextPage"));
}

TEST_F(ModeSelectionTest, TheInfiniteDriveOffersFourEnvironmentsAndPlayDrivesTheChosenOne) {
    // Level 8 is the gate of the infinite drive, mode 3.
    prefs->setInt("Level_8_Unlocked", 1);
    openMenu();
    openLevelScreen();
    tap("LevelScreen/InfiniteDriveButton");
    EXPECT_EQ(modes().ModeSelectionHeader->text, "Infinite Drive");
    // Free roam takes the number right after the list, and the four drives the numbers after that:
    // with a list of 20 levels, free roam would be 20 and the drives 21 to 24.
    const int first = static_cast<int>(content.levels.size()) + 1;
    const char* envs[] = {"Desert", "Forest", "City", "Snow"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(pressable(levelPath("InfiniteDrive", first + i))) << envs[i];
        // The drives can be pressed without an unlock key, and showing them must not write one
        // either.
        EXPECT_FALSE(prefs->hasKey(PrefsManager::levelUnlockedKey(first + i))) << "no level key of their own";
    }
    tap(levelPath("InfiniteDrive", first + 3));
    EXPECT_EQ(prefs->getInt("InfiniteDrive"), 1);
    // The default of -1 shows that the flag was really written as 0, not left missing.
    EXPECT_EQ(prefs->getInt("FreeRoam", -1), 0);
    EXPECT_EQ(prefs->getString("InfiniteDriveLocation"), "Snow");
    tap("VehicleScreen/PlayButton");
    runFrames(2);
    // The drive starts scene 3, where a level of the list starts scene 1.
    EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), 3);
}

TEST_F(ModeSelectionTest, TheLevelPanelShowsOneModesLevelsUnderItsNameAndThePortraitButtonOnlyRenamesIt) {
    prefs->setInt("Level_6_Unlocked", 1);
    openMenu();
    openLevelScreen();
    ModeSelection& s = modes();
    EXPECT_FALSE(shown(s.CampaignModePanel));
    tap("LevelScreen/CareerButton");
    EXPECT_TRUE(shown(s.CampaignModePanel));
    EXPECT_EQ(s.ModeSelectionHeader->text, "Career");
    for (int m = 0; m < 6; ++m) {
        // A mode may have no level group, so an empty reference is skipped instead of being asked
        // whether it is shown.
        const Ref<SceneObject>& group = s.ModesButtons[static_cast<size_t>(m)].modeLevelsObjects;
        if (group) {
            EXPECT_EQ(shown(group), m == 1) << kModeNames[m];
        }
    }
    // Earlier taps have clicked already, so the test compares against the count at this point.
    const int clicksBefore = playedCount("ButtonClick");
    // The handler is called directly with -1, which is no index into the modes. It must change the
    // header and play a click but leave the career's levels on show.
    s.ModeButtonClick(-1);
    EXPECT_EQ(s.ModeSelectionHeader->text, "Portrait Parking");
    EXPECT_TRUE(shown(s.ModesButtons[1].modeLevelsObjects)) << "the level groups stay as they were";
    EXPECT_EQ(playedCount("ButtonClick"), clicksBefore + 1);
    tap("LevelScreen/LevelPanel/Box/BackButton");
    EXPECT_FALSE(shown(s.CampaignModePanel));
}

TEST_F(ModeSelectionTest, ALevelButtonChoosesItsLevelClearsTheModeFlagsAndOpensTheGarage) {
    // Level 2 is unlocked but not completed, level 1 completed but not unlocked. The two keys must
    // act apart: the tick follows one, the button the other.
    prefs->setInt("Level_2_Unlocked", 1);
    prefs->setInt("Level_1_Completed", 1);
    // All three flags start at 1, so finding 0 later proves that the level press cleared them.
    for (const char* flag : {"InfiniteDrive", "FreeRoam", "Multiplayer"}) prefs->setInt(flag, 1);
    openMenu();
    openLevelScreen();
    tap("LevelScreen/EasyParkingButton");
    EXPECT_TRUE(shown(modes().levelButtons[1]->tickImage->sceneObject()));
    EXPECT_FALSE(pressable(levelPath("EasyParking", 1))) << "a tick does not unlock";
    tap(levelPath("EasyParking", 2));
    EXPECT_EQ(prefs->getInt("SelectedLevel"), 2);
    for (const char* flag : {"InfiniteDrive", "FreeRoam", "Multiplayer"}) EXPECT_EQ(prefs->getInt(flag, -1), 0) << flag;
    EXPECT_EQ(menu().currentState, MainMenuState::VehicleSelectionScreen);
    EXPECT_TRUE(shown(menu().vehicleSelectionCanvas));
    EXPECT_FALSE(shown(menu().levelScreenCanvas));
    EXPECT_EQ(menu().vehicleNameText->text, content.vehicles[0].name);
}

TEST_F(ModeSelectionTest, PlayBeforeAnyLevelButtonPlaysTheFurthestLevelReachedInTheModeShown) {
    struct Case {
        const char* mode;
        int expected;
        bool freeRoam;
    };
    // Free roam's level number comes after the list's levels.
    const int freeRoamLevel = static_cast<int>(content.levels.size());
    // Levels 1 to 3 are easy parking, and 6, 7 and 10 belong to the career. The furthest is the
    // highest unlocked number in the mode, even with locked levels before it: 3 for easy parking
    // and 10 for the career, although 8 and 9 are shut. Level 10 also opens free roam.
    for (const int level : {1, 2, 3, 6, 7, 10}) prefs->setInt(PrefsManager::levelUnlockedKey(level), 1);
    for (const Case& c : {Case{"EasyParking", 3, false}, Case{"Career", 10, false}, Case{"FreeRoam", freeRoamLevel, true}}) {
        openMenu();
        openLevelScreen();
        // The saved level of the pass before is still in the preferences, but the menu itself must
        // start with no level chosen, or Play would have something to keep.
        ASSERT_EQ(menu().selectedLevel, -1);
        // The flag is set to the opposite of what is expected, so the check passes only if Play
        // writes it.
        prefs->setInt("FreeRoam", c.freeRoam ? 0 : 1);
        tap(std::string("LevelScreen/") + c.mode + "Button");
        tap(kPanelPlay);
        EXPECT_EQ(prefs->getInt("SelectedLevel"), c.expected) << c.mode;
        EXPECT_EQ(PrefsManager::IsFreeRoam(), c.freeRoam) << c.mode;
        EXPECT_EQ(menu().currentState, MainMenuState::VehicleSelectionScreen) << c.mode;
    }
    // Once a level was pressed, Play keeps it.
    openMenu();
    // Level 7 is pressed while 10 is unlocked as well, so getting 7 back shows that the choice
    // wins over the furthest level.
    openGarage("Career", 7);
    tap("VehicleScreen/BackButton");
    tap(kPanelPlay);
    EXPECT_EQ(prefs->getInt("SelectedLevel"), 7);
}

// The rule under test: a level chosen or last played is kept if it belongs to the mode on show;
// otherwise the furthest unlocked level of that mode is taken. With 1, 2, 6, 7 and 10 unlocked,
// choosing easy level 0 and then showing the career gives 10, while choosing career level 6 and
// coming back to the career gives 6.
TEST_F(ModeSelectionTest, ThePanelsPlayStartsTheLevelShownAsChosenInTheModeOnShow) {
    struct Case {
        const char* name;
        std::optional<int> savedLevel; // "SelectedLevel" at launch
        std::vector<std::string> taps;
        int level;
        bool freeRoam;
    };
    // Free roam's level number comes after the list's levels.
    const int freeRoamLevel = static_cast<int>(content.levels.size());
    const std::string panelBack = "LevelScreen/LevelPanel/Box/BackButton";
    const std::string garageBack = "VehicleScreen/BackButton";
    const auto mode = [](const char* m) { return std::string("LevelScreen/") + m + "Button"; };
    const std::vector<Case> cases = {
        // A level chosen in one mode, then another mode opened: the level of the mode on show.
        {"easy chosen, career shown", std::nullopt,
         {mode("EasyParking"), levelPath("EasyParking", 0), garageBack, panelBack, mode("Career")}, 10, false},
        {"career chosen, easy shown", std::nullopt,
         {mode("Career"), levelPath("Career", 6), garageBack, panelBack, mode("EasyParking")}, 2, false},
        {"free roam chosen, career shown", std::nullopt,
         {mode("FreeRoam"), levelPath("FreeRoam", freeRoamLevel), garageBack, panelBack, mode("Career")}, 10, false},
        {"career chosen, career shown again", std::nullopt,
         {mode("Career"), levelPath("Career", 6), garageBack, panelBack, mode("Career")}, 6, false},
        // The level last played, in its own mode and in another.
        {"career played, career shown", 6, {mode("Career")}, 6, false},
        {"career played, easy shown", 6, {mode("EasyParking")}, 2, false},
        {"free roam played, free roam shown", freeRoamLevel, {mode("FreeRoam")}, freeRoamLevel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch(false);
        for (const int level : {1, 2, 6, 7, 10}) prefs->setInt(PrefsManager::levelUnlockedKey(level), 1);
        // Must be in the save before the menu opens, as it would be after an earlier game.
        if (c.savedLevel) prefs->setInt("SelectedLevel", *c.savedLevel);
        openMenu();
        openLevelScreen();
        for (const std::string& t : c.taps) tap(t);
        // Play and the pulsing button are both in this panel, so nothing below means anything
        // unless it is open.
        ASSERT_TRUE(shown(modes().CampaignModePanel));
        // The level Play is about to start is the one pulsing in the panel.
        LevelButton& chosen = *modes().levelButtons[static_cast<size_t>(c.level)];
        EXPECT_EQ(modes().selectedLevel.get(), &chosen.sceneObject());
        // The pulse begins at full size, so some frames must pass before the scale can be told
        // from that of a button standing still.
        runFrames(10);
        EXPECT_LT(chosen.transform().localScale().x, 0.99f) << "it pulses";
        for (size_t i = 0; i < modes().levelButtons.size(); ++i)
            if (i != static_cast<size_t>(c.level)) {
                // No tween may touch the other buttons, so their scale is exactly 1 and needs no
                // tolerance. This also catches a pulse left running on the level chosen before.
                EXPECT_EQ(modes().levelButtons[i]->transform().localScale().x, 1.0f) << "level " << i << " stands still";
            }

        tap(kPanelPlay);
        EXPECT_EQ(prefs->getInt("SelectedLevel"), c.level);
        EXPECT_EQ(PrefsManager::IsFreeRoam(), c.freeRoam);
        ASSERT_EQ(menu().currentState, MainMenuState::VehicleSelectionScreen);
        tap("VehicleScreen/PlayButton");
        // The level event carries the number of the level started, for example Menu_C_10, so it
        // confirms the choice independently of the saved key.
        EXPECT_EQ(analyticsEvents().back(), "Menu_C_" + std::to_string(c.level));
        runFrames(1);
        EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), 1);
    }
}

TEST_F(ModeSelectionTest, ThePanelsHeaderNamesTheModeAsPlayersWriteIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"EasyParking", "Easy Parking"}, {"Career", "Career"}, {"HardParking", "Hard Parking"}, {"FreeRoam", "Free Roam"}};
    // Unlocking through the number after the list includes free roam, and opens the gates of the
    // modes tried below.
    for (int i = 0; i <= static_cast<int>(content.levels.size()); ++i) prefs->setInt(PrefsManager::levelUnlockedKey(i), 1);
    openMenu();
    openLevelScreen();
    for (const auto& [button, header] : cases) {
        tap(std::string("LevelScreen/") + button + "Button");
        EXPECT_EQ(modes().ModeSelectionHeader->text, header);
        // The panel covers the mode buttons, so it has to be closed before the next mode can be
        // tapped.
        tap("LevelScreen/LevelPanel/Box/BackButton");
    }
}

TEST_F(ModeSelectionTest, TheSavedLevelAndTheLastOpenModePulse) {
    prefs->setInt("Level_3_Unlocked", 1);
    prefs->setInt("SelectedLevel", 3);
    openMenu();
    openLevelScreen();
    const Transform& level = modes().levelButtons[3]->transform();
    const Transform& mode = modes().ModesButtons[0].ModeButton->transform();
    const Transform& other = modes().levelButtons[2]->transform();
    // Keeps the smallest scale met in 60 frames, because a single frame could fall anywhere in the
    // pulse. It must get below 0.8, while the level's scale may never pass under 0.75, with a
    // small allowance for rounding.
    float smallest = 1.0f;
    for (int i = 0; i < 60; ++i) {
        runFrames(1);
        smallest = std::min({smallest, level.localScale().x, mode.localScale().x});
        EXPECT_GE(level.localScale().x, 0.75f - 1e-4f);
        EXPECT_EQ(other.localScale().x, 1.0f);
    }
    EXPECT_LT(smallest, 0.8f);

    // No pulse for a saved level that is no button here.
    prefs->setInt("SelectedLevel", -1);
    openMenu();
    // The menu is opened a second time so that the new saved value is read; -1 matches no button.
    openLevelScreen();
    EXPECT_EQ(modes().selectedLevel.get(), nullptr);
    // The one tween left is the pulse of the open mode's button.
    EXPECT_EQ(engine->system<TweenSystem>().activeCount(), 1);
}

/// A level screen of two modes and four level buttons, built by hand.
class SmallLevelScreenTest : public EngineTest {
protected:
    // The UI system has to exist before build() loads the scene, and this fixture does not derive
    // from the menu's.
    SmallLevelScreenTest() { engine->addSystem<UiSystem>(*engine); }
    // Makes a button with its tick and lock pictures and links them by hand. The index serves as
    // level number, as object name and as place: the centres lie 200 apart, from -300 for level 0
    // to 300 for level 3, and the buttons are 180 wide, so they do not overlap and each can be
    // tapped.
    LevelButton& button(Scene& s, SceneObject& canvas, int index, ModeType mode) {
        Button& b = uiButton(s, canvas, "Level_" + std::to_string(index), std::to_string(index),
                             {ui::kCenter, ui::kCenter, {static_cast<float>(index) * 200.0f - 300.0f, 0}, {180, 180}}, nullptr);
        auto& lb = b.sceneObject().addComponent<LevelButton>();
        lb.buildIndexOfLevel = index;
        lb.modeType = mode;
        lb.theButton = &b;
        lb.tickImage = &uiPanel(s, b.sceneObject(), "Tick", {}, Vec4(1.0f), "tick");
        lb.lockImage = &uiPanel(s, b.sceneObject(), "Lock", {}, Vec4(1.0f), "lock");
        // The handler keeps a reference to the level component, which sits on the same scene
        // object as the button, so the two must go together.
        b.onClick.add([&lb] { lb.LevelClicked(); });
        return lb;
    }
    // Everything is linked while the scene is being loaded, before the single frame at the end in
    // which the components first run. Fields set after that frame would come too late for the mode
    // check.
    void build() {
        loadScene(0, [this](Scene& s) {
            menu = &s.createObject("Menu").addComponent<MainMenuScript>();
            SceneObject& canvas = uiCanvas(s, "Levels");
            modes = &canvas.addComponent<ModeSelection>();
            modes->_menuScript = menu;
            levels = {&button(s, canvas, 0, ModeType::EasyParking), &button(s, canvas, 1, ModeType::Career),
                      &button(s, canvas, 2, ModeType::Career), &button(s, canvas, 3, ModeType::InfiniteDrive)};
            for (LevelButton* l : levels) {
                l->_menuScript = menu;
                // Added in the order 0 to 3, so the position in the list is also the level number.
                modes->levelButtons.emplace_back(l);
            }
            levels[3]->ModeTracksType = InfinteModeTracksType::Snow;
            levels[3]->alwaysUnlocked = true;
            // Left with its default values, which make it the easy parking mode; only the career
            // differs from them.
            ModeSelection::ModeOpt easy;
            ModeSelection::ModeOpt career;
            career.modeType = ModeType::Career;
            career.levelUnlockValue = 0; // opens with the first level
            career.firstLevelOfMode = 1;
            career.unlockAllAtOnce = true;
            modes->ModesButtons = {easy, career};
        });
        runFrames(1);
    }
    MainMenuScript* menu = nullptr;
    ModeSelection* modes = nullptr;
    std::vector<LevelButton*> levels;
};

// Level 0 is open from the start and is the career's gate, so the career opens in the first frame.
// Unlocking all at once then reaches levels 1 and 2, which are of its kind, and must pass over
// level 3, an infinite drive.
TEST_F(SmallLevelScreenTest, OpeningAModeAtOnceUnlocksEveryLevelOfItsKindAndNothingElse) {
    build();
    EXPECT_EQ(prefs->getInt("Mode_1_Unlocked"), 1);
    for (const auto& [level, open] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}, {3, false}})
        EXPECT_EQ(PrefsManager::GetLevelUnlocked(level), open) << level;
    // The buttons were refreshed when enabled, before the mode check: enabling again refreshes them.
    levels[2]->sceneObject().setActive(false);
    // Switching the object off and on runs the refresh that reads the save again.
    levels[2]->sceneObject().setActive(true);
    EXPECT_TRUE(levels[2]->theButton->isPressable());
}

TEST_F(SmallLevelScreenTest, AnAlwaysUnlockedSnowDriveIsPressableAndStoresTheInfiniteDriveChoice) {
    build();
    LevelButton& snow = *levels[3];
    // The save has no unlock for this level, so the pressable button and the hidden lock below
    // come from the alwaysUnlocked field alone.
    EXPECT_FALSE(PrefsManager::GetLevelUnlocked(3));
    EXPECT_TRUE(snow.theButton->isPressable());
    EXPECT_FALSE(snow.lockImage->sceneObject().activeSelf());
    EXPECT_FALSE(snow.tickImage->sceneObject().activeSelf());
    prefs->setInt("Level_3_Completed", 1);
    // The save was changed behind the button's back, so it has to be told to read it again before
    // the tick can appear.
    snow.UpdateLocks();
    EXPECT_TRUE(snow.tickImage->sceneObject().activeSelf()) << "the tick still follows the save";

    // Raised first so that the press can be seen to clear them while it sets the infinite drive's
    // own flag.
    prefs->setInt("FreeRoam", 1);
    prefs->setInt("Multiplayer", 1);
    ASSERT_TRUE(engine->system<UiSystem>().tap("Levels/Level_3"));
    EXPECT_EQ(prefs->getInt("InfiniteDrive"), 1);
    EXPECT_EQ(prefs->getInt("FreeRoam", -1), 0);
    EXPECT_EQ(prefs->getInt("Multiplayer", -1), 0);
    // The name of the place comes from the button's ModeTracksType, set to Snow in build().
    EXPECT_EQ(prefs->getString("InfiniteDriveLocation"), "Snow");
    EXPECT_EQ(prefs->getInt("SelectedLevel"), 3);
}

} // namespace
} // namespace hh::test
