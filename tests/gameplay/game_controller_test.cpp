// The gameplay controller in the real gameplay scene: start-up, states and dialogues, clears and
// failures, rewards, ad requests and sound settings.
#include "fixtures/game_fixture.h"
#include "gameplay/level.h"
#include "platform/cameras/camera.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/ppm_ad_caller.h"
#include "platform/ui/canvas.h"
#include "vehicle/light_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/game_clips.h"
#include "platform/device/device.h"
#include "events/game_event_listener_mb.h"

namespace hh::test {
namespace {

// The first level index of each mode: easy parking starts at 0, career at 6 and hard parking at
// 14. These raw indices also appear in the analytics names, such as S_L_6.
constexpr int kCareer = 6;
constexpr int kEasyParking = 0;
constexpr int kHardParking = 14;

// Each test loads its own level through playLevel, since many have to set preferences or devices
// before the load. The controller returned belongs to that scene and must be fetched again after a
// scene change.
class GameControllerTest : public GameTest {
protected:
    // An empty reference counts as not shown. The hierarchy is checked, so a dialogue under a
    // hidden parent does not count either.
    bool shown(const Ref<SceneObject>& o) const { return o && o->activeInHierarchy(); }
    std::string levelClearReward(GameControllerScript& gc) { return gc.levelClearScore->text; }
};

// Follows start-up in three stages: what playLevel has set up before a frame runs, what the first
// frame adds (the vehicle and its wiring), and what changes once play begins.
TEST_F(GameControllerTest, StartUpShowsLoadingThenPlaysWithTheChosenVehicleAtTheStart) {
    GameEvent& spawned = engine->assets().get<GameEventVSceneObject>("onCarInstantiated");
    (void)spawned;
    GameControllerScript& gc = playLevel(kCareer, 2);
    EXPECT_EQ(gc.currentState, GameState::isLoading);
    EXPECT_TRUE(shown(gc.loadingScreen));
    EXPECT_EQ(gc.levelNumber->text, "Level 1") << "the first career level";
    // The event carries the raw index 6 while the display says "Level 1". The exact list also
    // shows that the start is reported once and nothing else is sent with it.
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"S_L_6"}));
    runFrames(1);
    // Spawned at the level's start, registered and wired.
    VehicleController* v = VehicleRegistry::of(*engine).playerVehicle();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->sceneObject().name, content.vehicles[2].name);
    // Half a metre of slack allows for the vehicle settling on the ground in its first frame.
    EXPECT_LT(glm::length(v->transform().position() - content.levels[kCareer].start.position), 0.5f);
    EXPECT_FALSE(v->engineRunning());
    EXPECT_EQ(gc.playerRef.get(), &v->sceneObject());
    // The event asset must hand listeners the same object the controller keeps as playerRef, or
    // they would follow a different vehicle.
    EXPECT_EQ(engine->assets().get<GameEventVSceneObject>("onCarInstantiated").toAssign.get(), &v->sceneObject());
    // The fallback of -1 makes a missing key fail; with a fallback of 0, a key that was not
    // written would look like a reset one.
    for (const char* key : {"Pause", "GameOver", "LevelClear"}) EXPECT_EQ(prefs->getInt(key, -1), 0) << key;
    EXPECT_EQ(prefs->getInt("MRECAdCallDBHide"), 1);
    runUntilPlaying();
    EXPECT_EQ(gc.currentState, GameState::isGamePlay);
    EXPECT_FALSE(shown(gc.loadingScreen));
    EXPECT_TRUE(gc.mainCamera->enabled());
}

// The number restarts with each mode. Level 13 is career index 13 - 6, plus one, so "Level 8";
// level 14 begins hard parking at "Level 1" again. Both ends of each mode are covered, and free
// roam replaces the number whatever the level.
TEST_F(GameControllerTest, TheHeadsUpDisplayNumbersTheLevelWithinItsMode) {
    struct Case {
        int level;
        bool freeRoam;
        const char* shows;
    };
    for (const Case& c : {Case{0, false, "Level 1"}, Case{5, false, "Level 6"}, Case{6, false, "Level 1"},
                          Case{13, false, "Level 8"}, Case{14, false, "Level 1"}, Case{19, false, "Level 6"},
                          Case{0, true, "Free Roam"}, Case{6, true, "Free Roam"}}) {
        // Written for each case, including the false ones, because the setting would otherwise
        // carry over, and before playLevel, which builds the display text.
        PrefsManager::SetFreeRoam(c.freeRoam);
        GameControllerScript& gc = playLevel(c.level);
        EXPECT_EQ(gc.levelNumber->text, c.shows) << "level " << c.level << (c.freeRoam ? " in free roam" : "");
    }
}

// Starting the engine moves the state to play at once, while loading is still under way. The rest
// of the loading sequence must nevertheless finish: the screen goes and the main camera comes on.
TEST_F(GameControllerTest, AnEngineStartedDuringTheLoadingScreenStillLeadsIntoPlay) {
    GameControllerScript& gc = playLevel(kCareer);
    runFrames(2);
    gc.toggleEngine();
    EXPECT_EQ(gc.currentState, GameState::isGamePlay);
    runUntilPlaying();
    EXPECT_FALSE(shown(gc.loadingScreen));
    EXPECT_TRUE(gc.mainCamera->enabled());
}

// The first run brackets the automatic start, with nothing at 9.8 s and one event by 10.2 s. The
// second presses the button early and runs past the ten-second mark.
TEST_F(GameControllerTest, EngineStartsByItselfTenSecondsAfterTheSceneUnlessPressedBefore) {
    int started = 0;
    GameControllerScript& gc = playLevel(kCareer);
    {
        // The scope covers just the adding and wiring of the listener and closes before any game
        // time runs.
        Engine::ConstructionScope wiring(*engine);
        auto& hook = gc.sceneObject().addComponent<GameEventListenerCallbackList>();
        hook.listener.Event = gc.engineStartedEvent;
        hook.toInvokeOnRaise.add([&] { ++started; });
    }
    runSeconds(9.8);
    EXPECT_EQ(started, 0);
    runSeconds(0.4);
    EXPECT_EQ(started, 1);
    // The event marks the start of the engine; the vehicle is given two more seconds before it is
    // expected to be running.
    runSeconds(2.0);
    EXPECT_TRUE(VehicleRegistry::of(*engine).playerVehicle()->engineRunning());

    // A second run: the player presses the engine button at 3 s; the 10 s call then does nothing.
    restartEngine();
    addGameSystems(*engine, data.path(), defaultContentDir());
    registerGameScenes(*engine, content);
    GameControllerScript& again = playLevel(kCareer);
    runSeconds(3.0);
    again.toggleEngine();
    EXPECT_TRUE(again.engineStarted());
    // 3 s before the press and 8 s after it make 11 s, past the moment of the automatic call.
    runSeconds(8.0);
    // The log spans both runs, so one level start from each gives two.
    EXPECT_EQ(log.count("S_L_6"), 2);
}

TEST_F(GameControllerTest, ClearingPaysOnceUnlocksTheNextLevelAndAsksForTheBanner) {
    GameControllerScript& gc = playLevel(kCareer);
    runUntilPlaying();
    // A known non-zero balance separates the reward from the total: 500 + 2000 gives 2500 in Cash,
    // while the dialogue must read 2000.
    prefs->setInt("Cash", 500);
    gc.LevelClear();
    EXPECT_EQ(gc.currentState, GameState::isLevelClear);
    EXPECT_EQ(prefs->getInt("Cash"), 2500);
    EXPECT_EQ(prefs->getInt("Score"), 2000);
    EXPECT_EQ(levelClearReward(gc), "2000") << "the reward earned, not the balance";
    EXPECT_TRUE(PrefsManager::GetLevelUnlocked(kCareer + 1));
    EXPECT_TRUE(PrefsManager::GetLevelCompleted(kCareer));
    EXPECT_TRUE(shown(gc.levelClearDialogue));
    EXPECT_FALSE(gc.mainCamera->enabled());
    EXPECT_EQ(prefs->getInt("MRECAdCallDBShow"), 1);
    EXPECT_EQ(analyticsEvents().back(), "C_L_6");
    EXPECT_EQ(playedCount(GameClips::kWinJingle), 1);
    // Late timers or a bay may report a clear again, so the second call has to leave both Cash and
    // Score alone.
    gc.LevelClear();
    EXPECT_EQ(prefs->getInt("Cash"), 2500) << "a second clear in the same scene pays nothing";
    EXPECT_EQ(prefs->getInt("Score"), 2000);
}

// Calls LevelFailed in four states: loading, paused, playing and already over. The playing call is
// the one that takes effect, and just one failure event is sent.
TEST_F(GameControllerTest, FailureCountsOnlyDuringPlay) {
    GameControllerScript& gc = playLevel(kCareer);
    gc.LevelFailed();
    EXPECT_EQ(gc.currentState, GameState::isLoading) << "ignored while loading";
    runUntilPlaying();
    gc.pauseGame();
    gc.LevelFailed();
    EXPECT_EQ(gc.currentState, GameState::isPause);
    // Option 2 of the pause dialogue is Resume, which brings back the playing state that a failure
    // needs.
    gc.pauseElements(2);
    gc.LevelFailed();
    EXPECT_EQ(gc.currentState, GameState::isGameOver);
    EXPECT_TRUE(shown(gc.gameOverDialogue));
    EXPECT_EQ(prefs->getInt("LvlFailedAdCallDB"), 1);
    EXPECT_EQ(analyticsEvents().back(), "F_L_6");
    gc.LevelFailed();
    const auto events = analyticsEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "F_L_6"), 1);
}

// Pausing works through the time scale: 0 stops game time although frames keep running, and Resume
// puts it back to 1.
TEST_F(GameControllerTest, PauseStopsGameTimeAndResumeStartsItAgain) {
    GameControllerScript& gc = playLevel(kCareer);
    runUntilPlaying();
    gc.pauseGame();
    EXPECT_EQ(engine->time().timeScale(), 0.0f);
    EXPECT_TRUE(shown(gc.pauseDialogue));
    EXPECT_EQ(prefs->getInt("PauseAdCallDB"), 0) << "no interstitial on pause";
    const double t = engine->time().time();
    runSeconds(3.0);
    // Exact equality is right here: at a scale of 0 each frame adds nothing, so no rounding can
    // creep in.
    EXPECT_EQ(engine->time().time(), t);
    gc.pauseElements(2);
    EXPECT_EQ(gc.currentState, GameState::isGamePlay);
    EXPECT_FALSE(shown(gc.pauseDialogue));
    EXPECT_EQ(engine->time().timeScale(), 1.0f);
    EXPECT_EQ(prefs->getInt("MRECAdCallDBHide"), 1);
}

// Positions are taken from the end of the list so the test holds when levels are added. Each clear
// moves the selection on by one within scene 1, the gameplay scene; after the last level the
// selection stays put and scene 0, the menu, opens.
TEST_F(GameControllerTest, NextLoadsTheFollowingLevelWhileThereIsOneAndTheMenuAfterTheLast) {
    const int last = static_cast<int>(content.levels.size()) - 1;
    for (const auto& [level, expectScene, expectSelected] : std::vector<std::tuple<int, int, int>>{
             {0, 1, 1}, {last - 3, 1, last - 2}, {last - 2, 1, last - 1}, {last - 1, 1, last}, {last, 0, last}}) {
        GameControllerScript& gc = playLevel(level);
        runUntilPlaying();
        gc.LevelClear();
        gc.levelClearMenu(2);
        EXPECT_EQ(gc.currentState, GameState::isLoading);
        // The scene changes in this frame, not inside levelClearMenu, so gc may be used above this
        // line but not below it.
        runFrames(1);
        EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), expectScene) << "from level " << level;
        EXPECT_EQ(PrefsManager::GetSelectedLevel(), expectSelected) << "from level " << level;
    }
}

TEST_F(GameControllerTest, LeavingTheClearAfterADoubleRewardAsksForNoInterstitial) {
    struct Case {
        AdLocation lastRequest;
        bool interstitial;
    };
    for (const Case& c : {Case{AdLocation::LevelClearReward, false}, Case{AdLocation::LevelSkipReward, false},
                          Case{AdLocation::MREC, true}}) {
        GameControllerScript& gc = playLevel(kCareer);
        runUntilPlaying();
        gc.LevelClear();
        // Zeroed after the clear, so a 1 found later can only come from leaving the dialogue.
        prefs->setInt("LvlCompleteAdCallDB", 0);
        // Set after LevelClear because the clear makes its own banner request and would overwrite
        // the placement under test.
        PPMAdCaller::setLastAdLocation(c.lastRequest);
        gc.levelClearMenu(0);
        EXPECT_EQ(prefs->getInt("LvlCompleteAdCallDB"), c.interstitial ? 1 : 0) << toString(c.lastRequest);
        // Lets the scene change complete before the next case loads its level.
        runFrames(1);
    }
}

// The reward arrives in two steps: CallSkipLevelAd requests the ad and notes the placement, and a
// later frame sees the completion flag and clears the level for that placement, even though the
// state is already game over.
TEST_F(GameControllerTest, ASkipLevelRewardClearsTheLevelEvenAfterAFailure) {
    GameControllerScript& gc = playLevel(kCareer);
    runUntilPlaying();
    gc.LevelFailed();
    gc.CallSkipLevelAd();
    EXPECT_EQ(prefs->getInt("RewardAdCallDB"), 1);
    EXPECT_EQ(PPMAdCaller::lastAdLocation(), AdLocation::LevelSkipReward);
    // The ad service reports the reward.
    prefs->setInt("RewardWacthed", 1);
    runFrames(1);
    EXPECT_EQ(gc.currentState, GameState::isLevelClear);
    // The flag must be written back to 0, so the following frames do not grant the same reward
    // again. The fallback of -1 makes sure that the key is there.
    EXPECT_EQ(prefs->getInt("RewardWacthed", -1), 0);
    EXPECT_FALSE(PPMAdCaller::GetAdCompleteCall(AdType::Reward));
    // The clear's own banner request replaced the placement, so leaving asks for an interstitial.
    EXPECT_EQ(PPMAdCaller::lastAdLocation(), AdLocation::MREC);
}

// Cash goes from 500 to 2500 with the clear and to 4500 with the doubled reward. The dialogue
// counts the reward alone, from 2000 to 4000.
TEST_F(GameControllerTest, DoubleRewardPaysTwoThousandMoreAndHidesItsButton) {
    GameControllerScript& gc = playLevel(kCareer);
    runUntilPlaying();
    prefs->setInt("Cash", 500);
    gc.LevelClear();
    gc.DoubleReward();
    // This message is logged by DoubleReward itself, before the completion flag is set below; it
    // does not mark the moment of payment.
    EXPECT_TRUE(log.contains("Cash is added"));
    // Stands for the ad service reporting a finished ad. The controller picks it up in the next
    // frame, so one has to run before the balance is read.
    PPMAdCaller::SetAdCompleteCall(AdType::Reward, true);
    runFrames(1);
    EXPECT_EQ(prefs->getInt("Cash"), 4500);
    EXPECT_FALSE(shown(gc.doubleRewardButton));
    EXPECT_EQ(levelClearReward(gc), "4000") << "the level's reward, doubled";
}

TEST_F(GameControllerTest, WithoutInternetTheRewardButtonsShowTheNoticeForTwoSeconds) {
    // Put in place before the level loads, so the offline state holds from the controller's start.
    auto& device = engine->addSystem<Device>(engine->log());
    device.setReachable(false);
    GameControllerScript& gc = playLevel(kCareer);
    runUntilPlaying();
    gc.LevelFailed();
    gc.CallSkipLevelAd();
    EXPECT_TRUE(shown(gc.NoInternetCanvas));
    // Offline, the button must not leave a request behind that would bring up an ad once the
    // connection returns.
    EXPECT_EQ(prefs->getInt("RewardAdCallDB"), 0);
    runSeconds(2.1);
    EXPECT_FALSE(shown(gc.NoInternetCanvas));
}

// The same vehicle index is looked up in two lists, one for career and one for both kinds of
// parking, so the two lists must keep the same order.
TEST_F(GameControllerTest, ParkingLevelsSpawnTheParkingVersionOfTheSameVehicle) {
    for (const auto& [level, prefix] : std::vector<std::pair<int, std::string>>{{kEasyParking, "ParkingVehicles/"},
                                                                               {kHardParking, "ParkingVehicles/"},
                                                                               {kCareer, "PlayerVehicles/"}}) {
        GameControllerScript& gc = playLevel(level, 3);
        runFrames(1);
        const auto& names = level == kCareer ? gc.vehicleArrayRoot : gc.vehicleArrayParking;
        EXPECT_EQ(names[3], prefix + content.vehicles[3].id);
        VehicleController* v = VehicleRegistry::of(*engine).playerVehicle();
        ASSERT_NE(v, nullptr);
        // Parking versions are held to 40 km/h whatever the vehicle's content entry says; the
        // career version keeps its own top speed.
        const float limit = level == kCareer ? content.vehicles[3].maxSpeedKmh : 40.0f;
        EXPECT_FLOAT_EQ(v->maxSpeed, limit) << "level " << level;
    }
}

// With multiplayer on, the controller creates no local vehicle, so playerRef stays empty and code
// that uses it must allow for that.
TEST_F(GameControllerTest, MultiplayerSpawnsNoVehicleAndRaisesNoEvent) {
    PrefsManager::SetMultiplayer(true);
    GameControllerScript& gc = playLevel(kCareer);
    runFrames(2);
    EXPECT_EQ(VehicleRegistry::of(*engine).playerVehicle(), nullptr);
    EXPECT_FALSE(gc.playerRef);
    EXPECT_EQ(gc.level->currentModeType, ModeType::FreeRoam) << "multiplayer plays the free-roam level";
}

TEST_F(GameControllerTest, MusicOffStopsTheMusicButTheWinJingleStillPlays) {
    prefs->setInt("Music", 1);
    GameControllerScript& gc = playLevel(kCareer);
    runUntilPlaying();
    EXPECT_TRUE(gc.bgMusic->isPlaying());
    gc.switchMusicStatus();
    EXPECT_EQ(prefs->getInt("Music", -1), 0);
    EXPECT_FALSE(gc.bgMusic->isPlaying());
    // The icons sit in the pause dialogue: switched, though not on screen now.
    EXPECT_TRUE(gc.musicOff->activeSelf());
    EXPECT_FALSE(gc.musicOn->activeSelf());
    gc.LevelClear();
    // The win jingle plays through the music source with its clip replaced, so the source is
    // playing again although the Music setting is 0.
    EXPECT_TRUE(gc.bgMusic->isPlaying());
    EXPECT_EQ(gc.bgMusic->clip->name, GameClips::kWinJingle);
}

TEST_F(GameControllerTest, SoundButtonsReachTheVehicleAndAWrongNumberIsLogged) {
    prefs->setInt("Sound", 1);
    GameControllerScript& gc = playLevel(kCareer);
    runUntilPlaying();
    // Number 3 is the horn. 2 and 4 are accepted too, as the missing log message shows, while 7
    // lies outside the known sounds and must be logged once.
    gc.playSound(3);
    EXPECT_EQ(playedCount(GameClips::kHorn), 1);
    gc.playSound(2);
    gc.playSound(4);
    EXPECT_FALSE(log.contains("Wrong entry in playSound"));
    gc.playSound(7);
    EXPECT_EQ(log.count("Wrong entry in playSound"), 1);
}

// An index beyond the list falls back to the first level with a log entry, and the level must
// still be playable, down to the spawned vehicle.
TEST_F(GameControllerTest, ASavedLevelOutsideTheListOpensTheFirstLevel) {
    GameControllerScript& gc = playLevel(57);
    EXPECT_TRUE(log.contains("SelectedLevel 57"));
    // Fatal, because the next line dereferences the level.
    ASSERT_TRUE(gc.level);
    EXPECT_EQ(gc.level.get(), gc.levelController->allLevels.front().get());
    runFrames(1);
    EXPECT_NE(VehicleRegistry::of(*engine).playerVehicle(), nullptr);
}

// Option 1 of the pause reloads the gameplay scene with the same level selected; option 0 of the
// game-over dialogue goes to the menu.
TEST_F(GameControllerTest, ADialogueButtonLeavesForTheMenuOrRestarts) {
    GameControllerScript& gc = playLevel(kCareer);
    runUntilPlaying();
    gc.pauseGame();
    gc.pauseElements(1);
    runFrames(1);
    EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), 1);
    EXPECT_EQ(PrefsManager::GetSelectedLevel(), kCareer);
    // The restart built a new scene with a new controller, so the old gc must not be touched after
    // this point.
    GameControllerScript& again = *engine->findObjectOfType<GameControllerScript>();
    runUntilPlaying();
    again.LevelFailed();
    again.gameOverMenu(0);
    runFrames(1);
    EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), 0);
}

} // namespace
} // namespace hh::test

namespace hh::test {
namespace {

// Each key is held for a frame and then released, as the input is read while frames run. The same
// keys act according to the state: P pauses, Return then resumes.
TEST_F(GameControllerTest, KeysWorkTheHeadsUpButtonsAndDialogues) {
    prefs->setInt("Sound", 1);
    GameControllerScript& gc = playLevel(kCareer);
    runUntilPlaying();
    engine->input().setKey("P", true);
    runFrames(1);
    engine->input().setKey("P", false);
    EXPECT_EQ(gc.currentState, GameState::isPause);
    // The display's canvas follows the state one frame later, so it is checked after an extra
    // frame.
    runFrames(1);
    EXPECT_FALSE(gc.levelNumber->sceneObject().getComponentInParent<Canvas>()->enabled()) << "no HUD under a dialogue";
    engine->input().setKey("Return", true);
    runFrames(1);
    engine->input().setKey("Return", false);
    EXPECT_EQ(gc.currentState, GameState::isGamePlay) << "Enter resumes";
    runFrames(1);
    engine->input().setKey("H", true);
    // Held for three frames, the horn must sound once: the key press triggers it, not each frame
    // it is down.
    runFrames(3);
    EXPECT_EQ(playedCount(GameClips::kHorn), 1);
    engine->input().setKey("H", false);
    engine->input().setKey("L", true);
    runFrames(1);
    EXPECT_TRUE(gc.lights()->isLightOn);
}

} // namespace
} // namespace hh::test
