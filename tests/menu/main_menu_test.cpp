// The menu controller in the menu scene: first-run grant and stored defaults, the menu event, the
// rewarded video's cash, the back key, the screens, sound and music, links, banners and scene starts.
#include "fixtures/menu_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/game_clips.h"
#include "platform/device/device.h"
#include "platform/ui/text.h"
#include "progress/ppm_ad_caller.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace hh::test {
namespace {

/// Runs a check at the end of every frame's updates, before the frame's scene load replaces the menu.
class FrameProbe : public Component {
public:
    // An empty function is allowed here, so a probe does nothing between being added and being
    // given its check.
    std::function<void()> check;
    void lateUpdate() override {
        if (check) check();
    }
};

// The first opening runs on an empty save and must write the grant and the defaults. The second
// half overwrites some of them and starts again with the save kept, to tell values written once
// from values written at each opening: cash, sound and the current portrait level stay as stored,
// while the number of open portrait levels goes from 3 back to 19.
TEST_F(MenuTest, FirstLaunchGrantsCashAndTheFirstVehicleOnceAndStoresTheDefaults) {
    openMenu();
    EXPECT_EQ(prefs->getInt("Cash"), 5000);
    EXPECT_TRUE(PrefsManager::GetUnlockedVehicle(0));
    EXPECT_FALSE(PrefsManager::GetUnlockedVehicle(1));
    EXPECT_EQ(menu().cashPlaceHolder->text, "5000");
    for (const char* key : {"Sound", "Music", "FirstTime"}) EXPECT_EQ(prefs->getInt(key, -1), 1) << key;
    // Reading with a default of -1 tells a stored 0 from a key that was never written, since both
    // would otherwise read as 0.
    EXPECT_EQ(prefs->getInt("CurrentPortraitLevel", -1), 0);
    EXPECT_EQ(prefs->getInt("PortraitLevelsUnlocked"), 19);
    EXPECT_EQ(prefs->getInt("MRECAdCallDBHide"), 1);

    // Later launches: what the player and the mini-game stored since is kept, the grant is not repeated
    // and the portrait levels are all open again.
    prefs->setInt("Cash", 1200);
    prefs->setInt("Sound", 0);
    prefs->setInt("CurrentPortraitLevel", 4);
    prefs->setInt("PortraitLevelsUnlocked", 3);
    engine->time().setTimeScale(0.0f);
    relaunch();
    openMenu();
    EXPECT_EQ(prefs->getInt("Cash"), 1200);
    EXPECT_EQ(prefs->getInt("Sound", -1), 0);
    EXPECT_EQ(prefs->getInt("CurrentPortraitLevel"), 4);
    EXPECT_EQ(prefs->getInt("PortraitLevelsUnlocked"), 19);
    EXPECT_EQ(engine->time().timeScale(), 1.0f);
    EXPECT_EQ(menu().currentState, MainMenuState::PlayScreen);
}

// What decides the grant is whether a cash value is stored, not how large it is. A stored 0
// therefore stays 0, while a save with no value gets 5000. The first vehicle does not depend on it
// and is given in all three cases.
TEST_F(MenuTest, TheFirstRunGrantGoesOnlyToASaveWithoutCash) {
    struct Case {
        std::optional<int> cash; // before the menu ever ran
        int after;
    };
    for (const Case& c : {Case{std::nullopt, 5000}, Case{1200, 1200}, Case{0, 0}}) {
        // A new save file for each case.
        relaunch(false);
        // The -wal file can hold committed writes that have not reached prefs.db yet, and -shm is
        // its index, so the three belong to one save and go together.
        for (const char* file : {"prefs.db", "prefs.db-wal", "prefs.db-shm"}) std::filesystem::remove(data.path() / file);
        relaunch();
        // Has to be written before the menu opens, because the first run looks for existing cash
        // at that point. Without a value the key is left absent instead of being set to 0.
        if (c.cash) prefs->setInt("Cash", *c.cash);
        openMenu();
        EXPECT_EQ(prefs->getInt("Cash"), c.after) << c.after;
        EXPECT_EQ(prefs->getInt("FirstTime"), 1);
        EXPECT_TRUE(PrefsManager::GetUnlockedVehicle(0)) << "the first vehicle comes with every first run";
        // The second launch is on the same save, so a grant that ignored the stored first-run mark
        // would show up as a changed amount.
        relaunch();
        openMenu();
        EXPECT_EQ(prefs->getInt("Cash"), c.after) << "granted once";
    }
}

TEST_F(MenuTest, TheSavedSoundAndMusicHoldFromTheMenusFirstFrame) {
    struct Case {
        std::optional<int> sound, music; // stored before the launch
        bool soundOn, musicOn;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true}, // a first run: both on
        {0, 1, false, true},
        {1, 0, true, false},
        {0, 0, false, false},
        {2, 2, false, false}, // only 1 is on
    };
    for (const Case& c : cases) {
        // In the trace, -1 stands for a setting that was not stored.
        SCOPED_TRACE(testing::Message() << c.sound.value_or(-1) << " " << c.music.value_or(-1));
        relaunch(false);
        // Stored before the menu opens, since the test is about what holds from the start and not
        // about a later change.
        if (c.sound) prefs->setInt("Sound", *c.sound);
        if (c.music) prefs->setInt("Music", *c.music);
        MainMenuScript& m = openMenu();
        AudioSystem& audio = engine->system<AudioSystem>();
        AudioSource& clicks = *m.getComponent<AudioSource>();
        // This tap does two jobs: its click is the sound whose gain is measured below, and it
        // opens the screen whose on and off pictures are then compared with the setting.
        tap("PlayScreen/SettingsButton");
        EXPECT_EQ(playedCount(GameClips::kButtonClick), 1);
        EXPECT_EQ(audio.gainOf(clicks), c.soundOn ? 1.0f : 0.0f) << "how loud the click is";
        EXPECT_EQ(m.bgMusic->isPlaying(), c.musicOn);
        EXPECT_EQ(shown(m.soundOn), c.soundOn);
        EXPECT_EQ(shown(m.soundOff), !c.soundOn);
        EXPECT_EQ(shown(m.musicOn), c.musicOn);
        EXPECT_EQ(shown(m.musicOff), !c.musicOn);
        // The toggle flips what was heard.
        tap("SettingsScreen/Dim/Box/SoundButton");
        // A stored 2 counts as off, so one press turns the sound on: the gain goes from 0 to 1,
        // just as it does from a stored 0.
        EXPECT_EQ(audio.gainOf(clicks), c.soundOn ? 0.0f : 1.0f);
    }
}

// Runs three endings of a reward request, each with the sound on and off. Two values are watched
// because they mean different things: the click source's own volume is 0 during the wait and
// returns to 1 in either setting, while its gain also takes in the saved setting. With sound off
// the volume ends at 1 and the gain still at 0.
TEST_F(MenuTest, TheMenusSoundComesBackWhenTheVideoEndsPaidOrNotOrWhenNoneCanBeShown) {
    struct Case {
        const char* name;
        bool taken;        // the ad service takes the request (a video plays)
        const char* ended; // the flag by which the video's end comes back, if any
        int paid;
    };
    const Case cases[] = {
        {"paid", true, "RewardWacthed", 2000},
        {"closed without paying", true, "AdClosedCall_Reward", 0},
        {"no one to serve the request", false, nullptr, 0},
    };
    for (const bool soundOn : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (soundOn ? ", sound on" : ", sound off"));
            relaunch(false);
            prefs->setInt("Sound", soundOn ? 1 : 0);
            MainMenuScript& m = openMenu();
            AudioSystem& audio = engine->system<AudioSystem>();
            AudioSource& clicks = *m.getComponent<AudioSource>();
            const int cash = prefs->getInt("Cash");
            tap("CashBar/FreeCashButton");
            EXPECT_EQ(clicks.volume, 0.0f);
            runFrames(1);
            // Putting RewardAdCallDB back to 0 is how the test plays an ad service that took the
            // request; the menu then stays quiet until an end flag arrives. Left at 1, the request
            // is untaken and the menu stops waiting by itself: still quiet after 0.9 seconds, back
            // 0.2 seconds later.
            if (c.taken) prefs->setInt("RewardAdCallDB", 0);
            // A video that plays keeps the menu quiet for as long as it lasts.
            runSeconds(c.taken ? 5.0 : 0.9);
            EXPECT_EQ(clicks.volume, 0.0f);
            if (c.ended) prefs->setInt(c.ended, 1);
            runSeconds(0.2);
            EXPECT_EQ(clicks.volume, 1.0f);
            EXPECT_EQ(audio.gainOf(clicks), soundOn ? 1.0f : 0.0f) << "as the saved setting has it";
            // Compared with the cash read before the press, so the first-run grant does not enter
            // into it: a paid video adds 2000, the other two endings add nothing.
            EXPECT_EQ(prefs->getInt("Cash"), cash + c.paid);
            if (c.ended) { EXPECT_EQ(prefs->getInt(c.ended), 0) << "the flag is cleared"; }
            EXPECT_EQ(prefs->getInt("RewardAdCallDB"), 0) << "no request is left waiting";
            // Three more seconds would bring out a wait that was still running and muted the menu
            // again, or a reward paid a second time.
            runSeconds(3.0);
            EXPECT_EQ(clicks.volume, 1.0f);
            EXPECT_EQ(prefs->getInt("Cash"), cash + c.paid);
        }
    }
    // A second press, with the first request still untaken, gets its own full wait.
    relaunch(false);
    AudioSource& clicks = *openMenu().getComponent<AudioSource>();
    tap("CashBar/FreeCashButton");
    // The second press comes 0.6 seconds into the first wait. At 1.2 seconds the first wait would
    // be over, yet the menu is still quiet; it comes back by 1.7 seconds, which is 1.1 after the
    // second press. A wait not restarted by the second press would fail the check in between.
    runSeconds(0.6);
    tap("CashBar/FreeCashButton");
    runSeconds(0.6);
    EXPECT_EQ(clicks.volume, 0.0f);
    runSeconds(0.5);
    EXPECT_EQ(clicks.volume, 1.0f);
}

TEST_F(MenuTest, TheMenuEventIsSentAtOnceWhenAnalyticsRunsAndHalfASecondLaterWhenNot) {
    openMenu();
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"Menu_S"}));

    // A menu with no analytics start-up of its own, in a run where nothing has started it.
    relaunch();
    // The scene is built by hand with the menu component alone, so nothing in it starts analytics
    // and the event has to take the delayed way.
    loadScene(9, [](Scene& s) { s.createObject("MainMenu").addComponent<MainMenuScript>(); });
    runSeconds(0.45);
    // The event list outlives the relaunch, so the event of this run appears as a second entry.
    // After 0.45 seconds it has not been sent yet.
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"Menu_S"})) << "only the first run's event so far";
    runSeconds(0.1);
    // Running on for two seconds after the event is due shows that it is sent once and not
    // repeated.
    runSeconds(2.0);
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"Menu_S", "Menu_S"}));
}

TEST_F(MenuTest, ARewardPaysTwoThousandOnceWhicheverFlagBringsIt) {
    MainMenuScript& m = openMenu();
    AudioSource& clicks = *m.getComponent<AudioSource>();
    tap("CashBar/FreeCashButton");
    EXPECT_EQ(prefs->getInt("RewardAdCallDB"), 1);
    EXPECT_EQ(PPMAdCaller::lastAdLocation(), AdLocation::MenuReward);
    EXPECT_EQ(clicks.volume, 0.0f) << "quiet while the video plays";
    runFrames(3);
    EXPECT_EQ(prefs->getInt("Cash"), 5000) << "nothing is paid before the ad service reports a reward";

    // The two ways a reward can be reported: the raw flag in the save, and the ad caller's own
    // setter. Both must pay the same and both must read as cleared afterwards, whichever one was
    // used.
    const std::function<void()> rewards[] = {[&] { prefs->setInt("RewardWacthed", 1); },
                                             [&] { PPMAdCaller::SetAdCompleteCall(AdType::Reward, true); }};
    int expected = 5000;
    for (const auto& reward : rewards) {
        reward();
        // One frame is enough, because the menu looks for the reward in its own updates. The total
        // goes from 5000 to 7000 and then to 9000.
        runFrames(1);
        expected += 2000;
        EXPECT_EQ(prefs->getInt("Cash"), expected);
        // With -1 as the default, this holds only if the flag was written back as 0 and not merely
        // found missing.
        EXPECT_EQ(prefs->getInt("RewardWacthed", -1), 0);
        EXPECT_FALSE(PPMAdCaller::GetAdCompleteCall(AdType::Reward));
        EXPECT_EQ(clicks.volume, 1.0f);
        // The extra frames give a flag that was not cleared the chance to pay again.
        runFrames(5);
        EXPECT_EQ(prefs->getInt("Cash"), expected) << "paid once";
        EXPECT_EQ(m.cashPlaceHolder->text, std::to_string(expected));
    }
}

TEST_F(MenuTest, WithoutInternetNoVideoIsAskedForAndTheNoticeShowsForTwoSeconds) {
    // The connection is cut before the menu opens, so the press already finds no internet.
    engine->addSystem<Device>(engine->log()).setReachable(false);
    MainMenuScript& m = openMenu();
    tap("CashBar/FreeCashButton");
    EXPECT_EQ(prefs->getInt("RewardAdCallDB"), 0);
    // No video was asked for, so the menu was not muted either.
    EXPECT_EQ(m.getComponent<AudioSource>()->volume, 1.0f);
    EXPECT_TRUE(shown(m.NoInternetCanvas));
    // The two checks close in on the two seconds from both sides: still shown at 1.9, gone at 2.1.
    runSeconds(1.9);
    EXPECT_TRUE(shown(m.NoInternetCanvas));
    runSeconds(0.2);
    EXPECT_FALSE(shown(m.NoInternetCanvas));
}

TEST_F(MenuTest, TheBackKeyStepsBackAScreenQuitsFromThePlayScreenAndWaitsWhileLoading) {
    struct Case {
        const char* name;
        std::vector<std::string> taps;
        MainMenuState before, after;
        const char* shownAfter;
        bool quits;
    };
    using S = MainMenuState;
    const std::string easy0 = levelPath("EasyParking", 0);
    const std::string easy = "LevelScreen/EasyParkingButton";
    const std::vector<Case> cases = {
        {"play", {}, S::PlayScreen, S::PlayScreen, "PlayScreen", true},
        {"settings", {"PlayScreen/SettingsButton"}, S::SettingsScreen, S::PlayScreen, "PlayScreen", false},
        {"levels", {"PlayScreen/PlayButton"}, S::LevelSelectionScreen, S::PlayScreen, "PlayScreen", false},
        {"vehicles", {"PlayScreen/PlayButton", easy, easy0}, S::VehicleSelectionScreen, S::LevelSelectionScreen, "LevelScreen",
         false},
        {"loading", {"PlayScreen/PlayButton", easy, easy0, "VehicleScreen/PlayButton"}, S::LoadingScreen, S::LoadingScreen,
         "LoadingScreen", false},
    };
    // The first case asks the game to quit and the next expects no such request, so each case
    // begins with its own launch.
    for (const Case& c : cases) {
        relaunch();
        MainMenuScript& m = openMenu();
        for (size_t i = 0; i < c.taps.size(); ++i) {
            tap(c.taps[i]);
            // Play on the vehicle screen loads the next scene at the end of the frame: no frame after it.
            if (c.before != MainMenuState::LoadingScreen || i + 1 < c.taps.size()) runFrames(1);
        }
        // Stops the test if the taps did not reach the screen the case starts from, since the back
        // key would then be checked on the wrong one.
        ASSERT_EQ(m.currentState, c.before) << c.name;
        // The state as the back key left it, seen before the frame ends (Play's scene load ends it).
        std::vector<std::string> screensShown;
        MainMenuState stateAfter = c.before;
        // Added after the taps, so it first reports on the frames run by the back key. The check
        // holds references to locals of this pass and must not run once the pass is over; the next
        // pass starts with a relaunch.
        m.sceneObject().addComponent<FrameProbe>().check = [&] {
            stateAfter = m.currentState;
            // Emptied each time the check runs, so that after several frames the list holds the
            // screens of the last one and no name twice.
            screensShown.clear();
            for (const char* name : {"PlayScreen", "SettingsScreen", "LevelScreen", "VehicleScreen", "LoadingScreen"})
                if (shown(name)) screensShown.push_back(name);
        };
        pressBack();
        EXPECT_EQ(stateAfter, c.after) << c.name;
        // Comparing the whole list also proves that the screen left behind was hidden, not just
        // that the right one is shown.
        EXPECT_EQ(screensShown, std::vector<std::string>{c.shownAfter}) << c.name;
        EXPECT_EQ(engine->quitRequested(), c.quits) << c.name;
    }
}

TEST_F(MenuTest, OptionsOutsideTheTablesAreLoggedAndChangeNothing) {
    MainMenuScript& m = openMenu();
    m.playScreenOptions(7);
    EXPECT_TRUE(log.contains("Invalid argument in Play Screen Dialogue"));
    m.levelScreenOption(2);
    EXPECT_TRUE(log.contains("Invalid entry in level screen options"));
    // The vehicle screen's handler logs the same words as the play screen's, so the log is emptied
    // first. Otherwise the message from option 7 would satisfy the next check.
    log.clear();
    m.carSelectionOptions(-1);
    EXPECT_TRUE(log.contains("Invalid argument in Play Screen Dialogue"));
    EXPECT_EQ(m.currentState, MainMenuState::PlayScreen);
    EXPECT_TRUE(shown(m.playScreenCanvas));
}

// The two settings act in different ways: sound off takes the listener's volume to 0, while music
// off stops the music source from playing.
TEST_F(MenuTest, SoundAndMusicTogglesFlipTheSavedSettingAndWhatIsHeard) {
    MainMenuScript& m = openMenu();
    AudioSystem& audio = engine->system<AudioSystem>();
    EXPECT_TRUE(m.bgMusic->isPlaying());
    tap("PlayScreen/SettingsButton");
    const std::string box = "SettingsScreen/Dim/Box/";
    tap(box + "SoundButton");
    EXPECT_EQ(prefs->getInt("Sound"), 0);
    EXPECT_FALSE(shown(m.soundOn));
    EXPECT_TRUE(shown(m.soundOff));
    EXPECT_EQ(audio.listenerVolume(), 0.0f);
    tap(box + "SoundButton");
    EXPECT_EQ(prefs->getInt("Sound"), 1);
    EXPECT_TRUE(shown(m.soundOn));
    EXPECT_EQ(audio.listenerVolume(), 1.0f);

    tap(box + "MusicButton");
    EXPECT_EQ(prefs->getInt("Music"), 0);
    EXPECT_FALSE(m.bgMusic->isPlaying());
    EXPECT_TRUE(shown(m.musicOff));
    tap(box + "MusicButton");
    EXPECT_TRUE(m.bgMusic->isPlaying());
    EXPECT_TRUE(shown(m.musicOn));
    // One press on Settings, two on Sound and two on Music make five. The count is of clicks
    // started, so it does not depend on whether they could be heard.
    EXPECT_EQ(playedCount(GameClips::kButtonClick), 5) << "every press clicks";

    tap(box + "BackButton");
    EXPECT_EQ(m.currentState, MainMenuState::PlayScreen);
    EXPECT_TRUE(shown(m.playScreenCanvas));
    EXPECT_FALSE(shown(m.settingsScreenCanvas));
}

TEST_F(MenuTest, LinksOpenTheConfiguredAddressesInTheBrowser) {
    // The browser cannot start here, and the log names what it was given.
    Device& device = engine->addSystem<Device>(engine->log());
    device.setBrowserCommand((data.path() / "no-browser").string());
    // This file names one address and leaves out the other two. The first link must then come from
    // here and the others from the shipped file, which shows that the settings are combined key by
    // key.
    std::ofstream(data.path() / "remote-config.json") << R"({"SocialPageUrl": "https://example.com/heavyhaul"})";
    std::ifstream shipped(defaultContentDir() / "remote-config.json");
    const auto defaults = nlohmann::json::parse(shipped);
    MainMenuScript& m = openMenu();
    const std::pair<const char*, std::string> links[] = {
        {"PlayScreen/FollowButton", "https://example.com/heavyhaul"},
        {"PlayScreen/ShareButton", defaults["SharePageUrl"]},
        {"PlayScreen/MoreGamesButton", defaults["StorePageUrl"]},
    };
    for (const auto& [button, address] : links) {
        // Emptied for each link, so that a match can come only from the press that follows.
        log.clear();
        tap(button);
        EXPECT_TRUE(log.contains("for '" + address + "'")) << button;
    }
    log.clear();
    m.playScreenOptions(5);
    EXPECT_TRUE(log.contains("Not opening ''"));
    EXPECT_EQ(m.currentState, MainMenuState::PlayScreen);
}

// Each switch raises the show flag of its own banner and the hide flags of the other two, so
// exactly three of the six must be set.
TEST_F(MenuTest, BannerSwitchesRaiseTheirThreeFlags) {
    struct Case {
        void (MainMenuScript::*op)();
        std::vector<std::string> set;
    };
    const std::vector<std::string> all = {"MRECAdCallDBShow",   "MRECAdCallDBHide",        "BannerAdCallDBShow",
                                          "BannerAdCallDBHide", "SmartBannerAdCallDBShow", "SmartBannerAdCallDBHide"};
    MainMenuScript& m = openMenu();
    const Case cases[] = {
        {&MainMenuScript::showSimpleBanner, {"MRECAdCallDBHide", "SmartBannerAdCallDBHide", "BannerAdCallDBShow"}},
        {&MainMenuScript::showRectBanner, {"SmartBannerAdCallDBHide", "BannerAdCallDBHide", "MRECAdCallDBShow"}},
        {&MainMenuScript::showSmartBanner, {"SmartBannerAdCallDBShow", "BannerAdCallDBHide", "MRECAdCallDBHide"}},
    };
    for (const Case& c : cases) {
        // Opening the menu already raises MRECAdCallDBHide, so all the flags are put to 0 before
        // the switch is called; otherwise that one would be counted for it.
        for (const std::string& key : all) prefs->setInt(key, 0);
        (m.*c.op)();
        std::vector<std::string> raised;
        for (const std::string& key : all)
            if (prefs->getInt(key) == 1) raised.push_back(key);
        // The flags are collected in the order of the full list and the cases name them in
        // another, so both are sorted before comparing.
        std::sort(raised.begin(), raised.end());
        std::vector<std::string> expected = c.set;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(raised, expected);
    }
}

TEST_F(MenuTest, DirectStartsShowTheLoadingScreenAndLoadTheirScene) {
    struct Case {
        void (MainMenuScript::*op)();
        int scene;
    };
    for (const Case& c : {Case{&MainMenuScript::LoadUnlockParkingMode, 8}, Case{&MainMenuScript::LoadPortraitMode, 5},
                          Case{&MainMenuScript::LoadZigZagMode, 6}, Case{&MainMenuScript::LoadPoliceChaseMode, 7},
                          Case{&MainMenuScript::CustomiseVehicle, 3}}) {
        MainMenuScript& m = openMenu();
        // Two steps bring the garage to vehicle 2, and the saved choice is then set to 0, so the
        // value read later tells whether the call stored the garage's vehicle. Only
        // CustomiseVehicle, which loads scene 3, must leave 2 there.
        garage().NextVehicle();
        garage().NextVehicle();
        prefs->setInt("SelectedVehicle", 0);
        (m.*c.op)();
        EXPECT_TRUE(shown(m.loadingScrenCanvas));
        // These direct starts show the loading screen without changing the state, unlike Play on
        // the vehicle screen, which moves it to LoadingScreen.
        EXPECT_EQ(m.currentState, MainMenuState::PlayScreen);
        EXPECT_EQ(prefs->getInt("SelectedVehicle"), c.scene == 3 ? 2 : 0) << c.scene;
        // The load takes effect at the end of the frame, so one frame has to pass before the
        // active scene is read.
        runFrames(1);
        EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), c.scene);
    }
}

TEST_F(MenuTest, APortraitLevelOpensTheGarageAndPlayStartsThePortraitScene) {
    MainMenuScript& m = openMenu();
    // Level 20 is one past the 19 that are open, so the call must change nothing; the same call
    // with 7 then has its full effect.
    m.SelectPortraitModeLevel(20);
    EXPECT_FALSE(shown(m.vehicleSelectionCanvas)) << "only levels up to 19 are open";
    EXPECT_FALSE(m.portraitModeSelected);
    m.SelectPortraitModeLevel(7);
    EXPECT_EQ(prefs->getInt("CurrentPortraitLevel"), 7);
    EXPECT_TRUE(m.portraitModeSelected);
    EXPECT_TRUE(shown(m.vehicleSelectionCanvas));
    EXPECT_FALSE(shown(m.playScreenCanvas));
    // The vehicle screen is opened here without a change of state, so the state still names the
    // play screen while another one is shown.
    EXPECT_EQ(m.currentState, MainMenuState::PlayScreen);
    tap("VehicleScreen/PlayButton");
    runFrames(1);
    // The same Play button starts scene 1 for a level of the list; the portrait choice made above
    // sends it to scene 5.
    EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), 5);
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"Menu_S"})) << "no level event for the portrait game";
}

} // namespace
} // namespace hh::test
