// How a level ends, as the player sees it: one outcome whatever order failures, clears, pauses and late
// timers come in; no driving after the end; Restart and Menu from the pause run at full speed; on a
// career level only the career bay ends the level; free roam pays nothing.
#include "fixtures/game_fixture.h"
#include "gameplay/checkpoint.h"
#include "gameplay/destinations.h"
#include "gameplay/level.h"
#include "parking/parking_destinations.h"
#include "parking/parking_level_manager.h"
#include "platform/audio/game_clips.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/ppm_ad_caller.h"

#include <functional>

namespace hh::test {
namespace {

// Raw level indices, the same numbers that end the analytics names: a clear of level 6 is reported
// as C_L_6 and a failure of level 14 as F_L_14.
constexpr int kCareer = 6;
constexpr int kHardParking = 14;

// Drives whole levels to their end and reads the result as the player would: state, dialogues,
// money and events. start can be called repeatedly within a test, and each call points gc and
// vehicle at the new scene.
class LevelOutcomeTest : public GameTest {
protected:
    GameControllerScript& start(int level) {
        gc = &playLevel(level);
        runUntilPlaying();
        vehicle = VehicleRegistry::of(*engine).playerVehicle();
        return *gc;
    }
    bool shown(const Ref<SceneObject>& o) const { return o && o->activeInHierarchy(); }
    /// The dialogues up now, by name.
    std::vector<std::string> dialogues() const {
        // Collected in a fixed order, so a plain comparison with the expected list also catches
        // two dialogues showing at once.
        std::vector<std::string> up;
        if (shown(gc->pauseDialogue)) up.push_back("pause");
        if (shown(gc->levelClearDialogue)) up.push_back("clear");
        if (shown(gc->gameOverDialogue)) up.push_back("game over");
        return up;
    }
    /// The clear and fail events sent for the level being played.
    std::vector<std::string> outcomes() const {
        // Gathers events from the whole test, not just the current level. A test that plays
        // several levels has to note the size beforehand and compare what came after.
        std::vector<std::string> out;
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        // Level starts, with their S_L_ prefix, are left out.
        for (const std::string& e : analyticsEvents())
            if (e.rfind("C_L_", 0) == 0 || e.rfind("F_L_", 0) == 0) out.push_back(e);
        return out;
    }
    /// Carries the frozen vehicle to a place and lets physics notice.
    void carry(const Vec3& p, float yaw) {
        // Left kinematic afterwards, so a test that needs a freely moving vehicle must release it.
        vehicle->rigidBody()->setKinematic(true);
        vehicle->transform().setPositionAndRotation(p, eulerToQuat({0.0f, yaw, 0.0f}));
        runFrames(3);
    }
    // Uses the bay's own yaw, so the vehicle arrives facing the way the bay does.
    void carryInto(const Component& bay) { carry(bay.transform().position(), bay.transform().eulerAngles().y); }
    /// Uses up the parking level's chances on obstacles away from the course: the level fails 1 s later.
    void useUpChances() {
        // Needs a level with a parking manager, so start must have loaded a parking level first.
        ParkingLevelManager& parking = *gc->parkingLevelManager;
        for (int i = 0; i < parking.totalHits; ++i) {
            // A new obstacle for each hit, so no hit can be taken for a repeat of an earlier one.
            // They stand 10 m apart, at x = -300, -310 and so on, clear of the course and of each
            // other.
            SceneObject& o = engine->scenes().activeScene()->createObject("Obstacle" + std::to_string(i));
            o.transform().setPosition({-300.0f - 10.0f * static_cast<float>(i), 0.5f, 600.0f});
            Collision hit;
            hit.collider = &o.addComponent<BoxCollider>(Vec3(1.0f));
            hit.gameObject = &o;
            // The collision is built by hand and passed straight in, so the vehicle does not have
            // to move or touch anything.
            parking.GotHit(hit);
        }
    }
    // One frame down and one frame up: the second lets the release register, so tapping the same
    // key again counts as a new press.
    void tap(const std::string& key) {
        engine->input().setKey(key, true);
        runFrames(1);
        engine->input().setKey(key, false);
        runFrames(1);
    }

    GameControllerScript* gc = nullptr;
    VehicleController* vehicle = nullptr;
};

// Each case sets two or more endings against each other. The first to take effect must win, with
// one dialogue, one payment at most and no stray event; the skip-level reward is the one thing
// that may turn a failure into a clear.
TEST_F(LevelOutcomeTest, ALevelHasOneOutcomeWhateverOrderFailuresClearsPausesAndTimersComeIn) {
    struct Case {
        const char* name;
        int level;
        std::function<void()> play;
        GameState state;
        int paid;
        std::vector<std::string> dialogues;
        std::vector<std::string> events;
    };
    // Looks the controller up when it is called. The cases are built before a level is loaded,
    // when gc is still null, so taking the reference here would fail.
    const auto lc = [this]() -> LevelController& { return *gc->levelController; };
    const std::vector<Case> cases = {
        {"the last chance used up, then the hard bay reached before the failure shows", kHardParking,
         [&] {
             useUpChances();
             // Half of the one second between the last hit and the failure, so the bay is reached
             // while the failure is still pending.
             runSeconds(0.5);
             carryInto(*lc().LevelCompleteParking);
             // Long enough for the bay's own delayed clear to come due, which must then be
             // ignored.
             runSeconds(5.0);
         },
         GameState::isGameOver, 0, {"game over"}, {"F_L_14"}},
        {"failed, then the vehicle rolls into the career bay", kCareer,
         [&] {
             gc->LevelFailed();
             carryInto(*lc().NewLevelCompleteObject);
             runSeconds(5.0);
         },
         GameState::isGameOver, 0, {"game over"}, {"F_L_6"}},
        {"cleared, then a failure that was already on its way", kHardParking,
         [&] {
             useUpChances();
             // Clears inside the second before the failure shows; the 2 s that follow let that
             // failure arrive too late.
             gc->LevelClear();
             runSeconds(2.0);
         },
         GameState::isLevelClear, 2000, {"clear"}, {"C_L_14"}},
        {"cleared, then the engine starts by itself at 10 s, then the chances run out", kHardParking,
         [&] {
             gc->LevelClear();
             // The automatic engine start must not bring play back after the end, or the hits
             // below would count as a failure.
             runSeconds(10.0);
             useUpChances();
             runSeconds(2.0);
         },
         GameState::isLevelClear, 2000, {"clear"}, {"C_L_14"}},
        {"paused while the career bay's clear is pending, then P pressed", kCareer,
         [&] {
             carryInto(*lc().NewLevelCompleteObject);
             runSeconds(1.0);
             tap("P");
             // About 1 s before the pause and 3.2 s in it exceed the bay's four real seconds, so
             // the level clears under the pause dialogue. The clear must replace that dialogue,
             // and P and Escape must not bring it back.
             runSeconds(3.2);
             tap("P");
             tap("Escape");
         },
         GameState::isLevelClear, 2000, {"clear"}, {"C_L_6"}},
        {"the chances run out, the game is paused before the failure shows, then resumed", kHardParking,
         [&] {
             useUpChances();
             // The pause comes halfway through the second before the failure. After 3 s paused and
             // a resume, one more second must be enough for the game over to stand.
             runSeconds(0.5);
             tap("P");
             runSeconds(3.0);
             tap("Escape");
             runSeconds(1.0);
         },
         GameState::isGameOver, 0, {"game over"}, {"F_L_14"}},
        {"failed, then the skip-level reward", kCareer,
         [&] {
             gc->LevelFailed();
             // K works the skip button of the game-over dialogue; the reward flag set next plays
             // the part of the ad service.
             tap("K");
             prefs->setInt("RewardWacthed", 1);
             runFrames(1);
             runSeconds(2.0);
         },
         GameState::isLevelClear, 2000, {"clear"}, {"F_L_6", "C_L_6"}},
        {"failed and skipped, then a bay fires late", kHardParking,
         [&] {
             // The bay is entered first, so its timer may still be running when the failure, the
             // skip and the reward end the level. If it fired as well, the pay would be 4000 or
             // the clear event would appear twice.
             carryInto(*lc().LevelCompleteParking);
             gc->LevelFailed();
             gc->CallSkipLevelAd();
             PPMAdCaller::SetAdCompleteCall(AdType::Reward, true);
             runSeconds(5.0);
         },
         GameState::isLevelClear, 2000, {"clear"}, {"F_L_14", "C_L_14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preferences outlive a scene, so each case begins from the same balance and without the
        // completion mark that an earlier case on the same level may have left.
        prefs->setInt("Cash", 300);
        prefs->deleteKey(PrefsManager::levelCompletedKey(c.level));
        // Taken before the level starts, so the slice compared below holds this case's events
        // alone.
        const size_t before = outcomes().size();
        start(c.level);
        c.play();
        EXPECT_EQ(gc->currentState, c.state) << toString(gc->currentState);
        EXPECT_EQ(prefs->getInt("Cash"), 300 + c.paid);
        // Completion and payment go together: a case that pays nothing must not leave the level
        // marked as completed.
        EXPECT_EQ(PrefsManager::GetLevelCompleted(c.level), c.paid > 0);
        EXPECT_EQ(dialogues(), c.dialogues);
        const std::vector<std::string> all = outcomes();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), c.events);
        EXPECT_EQ(engine->time().timeScale(), 1.0f) << "the scene behind the dialogue runs";
    }
}

// Tries each button against the states it does not belong to. A press there must change neither
// the state, the dialogues, the money nor the scene, since a press can arrive just as another
// dialogue takes over.
TEST_F(LevelOutcomeTest, ADialoguesButtonsDoNothingWhileAnotherDialogueIsUp) {
    struct Button {
        const char* name;
        GameState dialogue; // the dialogue it sits on
        std::function<void()> press;
    };
    // Resume first: it is the one that would bring play back under an end dialogue.
    const std::vector<Button> buttons = {
        {"Resume", GameState::isPause, [this] { gc->pauseElements(2); }},
        {"Double reward", GameState::isLevelClear, [this] { gc->DoubleReward(); }},
        {"Skip level", GameState::isGameOver, [this] { gc->CallSkipLevelAd(); }},
        {"Pause", GameState::isGamePlay, [this] { gc->pauseGame(); }},
        {"Next", GameState::isLevelClear, [this] { gc->levelClearMenu(2); }},
        {"Replay", GameState::isLevelClear, [this] { gc->levelClearMenu(1); }},
        {"Retry", GameState::isGameOver, [this] { gc->gameOverMenu(1); }},
        {"Restart", GameState::isPause, [this] { gc->pauseElements(1); }},
        {"Menu of the pause", GameState::isPause, [this] { gc->pauseElements(0); }},
        {"Menu of the clear", GameState::isLevelClear, [this] { gc->levelClearMenu(0); }},
        {"Menu of the game over", GameState::isGameOver, [this] { gc->gameOverMenu(0); }},
    };
    struct Case {
        const char* name;
        std::function<void()> reach;
        GameState state;
        std::vector<std::string> dialogues;
    };
    const std::vector<Case> cases = {
        {"paused", [this] { gc->pauseGame(); }, GameState::isPause, {"pause"}},
        {"cleared", [this] { gc->LevelClear(); }, GameState::isLevelClear, {"clear"}},
        {"failed", [this] { gc->LevelFailed(); }, GameState::isGameOver, {"game over"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(kCareer);
        c.reach();
        ASSERT_EQ(gc->currentState, c.state);
        // Read after the state is reached, because clearing the level has already paid its reward.
        const int cash = prefs->getInt("Cash");
        for (const Button& b : buttons) {
            // A button on its own dialogue is meant to work and would leave the state under test.
            if (b.dialogue == c.state) continue;
            SCOPED_TRACE(b.name);
            b.press();
            runFrames(1);
            // Fatal, because after a scene change gc would point to a destroyed controller and the
            // checks below would read it.
            ASSERT_EQ(engine->findObjectOfType<GameControllerScript>(), gc) << "the scene was left";
            EXPECT_EQ(gc->currentState, c.state) << toString(gc->currentState);
            EXPECT_EQ(dialogues(), c.dialogues);
        }
        EXPECT_EQ(prefs->getInt("Cash"), cash);
        EXPECT_EQ(prefs->getInt("RewardAdCallDB"), 0) << "no rewarded ad asked for";
    }
}

// The first case is the control: without an end, the same key press must move the vehicle more
// than 4 m, which shows that the small distances in the other cases come from the ending.
TEST_F(LevelOutcomeTest, AfterTheEndTheKeysNoLongerDriveTheVehicle) {
    struct Case {
        const char* name;
        std::function<void()> end; // null: the level goes on
    };
    const std::vector<Case> cases = {
        {"still playing", nullptr},
        {"game over", [this] { gc->LevelFailed(); }},
        {"level clear", [this] { gc->LevelClear(); }},
        // The reset's release, 2 s after it began, comes after the end.
        {"game over during a water reset", [this] {
             gc->ResetCar();
             runSeconds(0.5);
             gc->LevelFailed();
             // The reset began 2.5 s ago by now, so its release at 2 s has come after the failure
             // at 0.5 s. It must not hand control back.
             runSeconds(2.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(kCareer);
        // Started by hand, so the test need not wait for the automatic start at 10 s.
        gc->toggleEngine();
        runSeconds(3.0);
        ASSERT_TRUE(vehicle->engineRunning());
        if (c.end) c.end();
        // Taken after the end, so rolling before it does not count. The 0.3 m allowed below leaves
        // room for the vehicle coming to rest.
        const Vec3 before = vehicle->transform().position();
        engine->input().setKey("W", true);
        runSeconds(4.0);
        engine->input().setKey("W", false);
        const float moved = glm::length(vehicle->transform().position() - before);
        if (c.end) EXPECT_LT(moved, 0.3f);
        else EXPECT_GT(moved, 4.0f);
    }
}

// Pausing sets the time scale to 0, and the scale belongs to the engine, not the scene. Leaving
// from the pause must restore it, or the next scene would load frozen.
TEST_F(LevelOutcomeTest, RestartOrMenuFromThePauseLeavesTheNextSceneAtFullSpeed) {
    struct Case {
        const char* key;
        int scene;
    };
    for (const Case& c : {Case{"R", 1}, Case{"M", 0}}) {
        SCOPED_TRACE(c.key);
        start(kCareer);
        tap("P");
        ASSERT_EQ(gc->currentState, GameState::isPause);
        ASSERT_EQ(engine->time().timeScale(), 0.0f);
        // The key leaves the scene within these frames. From here gc serves just as an address to
        // compare with the new controller and must not be dereferenced.
        tap(c.key);
        ASSERT_EQ(engine->scenes().activeScene()->buildIndex(), c.scene);
        ASSERT_NE(engine->findObjectOfType<GameControllerScript>(), gc) << "a new scene";
        EXPECT_EQ(engine->time().timeScale(), 1.0f);
        const double t = engine->time().time();
        runSeconds(1.0);
        EXPECT_NEAR(engine->time().time() - t, 1.0, 0.05) << "game time runs";
        if (c.scene == 1) {
            EXPECT_EQ(engine->findObjectOfType<GameControllerScript>()->currentState, GameState::isGamePlay)
                << "the restarted level starts";
        }
    }
}

// The route's final gate is a parking-bar bay standing inside the career bay, so one arrival could
// set off both. The career bay alone may react here.
TEST_F(LevelOutcomeTest, OnACareerLevelOnlyTheCareerBayEndsTheLevelFourSecondsAfterArrival) {
    start(kCareer);
    // Every checkpoint taken: the last one reveals the route's final gate inside the career bay.
    Checkpoint& chain = *gc->level->checkpointManager;
    for (const Ref<Transform>& cp : chain.CPArray) {
        carry(cp->position(), cp->eulerAngles().y);
        carry({-800, 0, -800}, 0.0f);
    }
    FinalDestination& gate = *gc->levelManager->finalDestination;
    ASSERT_TRUE(gate.sceneObject().activeInHierarchy());
    // Counted before the arrival, so the check below concerns this arrival only.
    const int chimes = playedCount(GameClips::kParkingChime);
    NewCareerFinalDestination& bay = *gc->levelController->NewLevelCompleteObject;
    // Carrying along the chain left the vehicle kinematic; it is released so that it reaches the
    // bay as a driven one would.
    vehicle->rigidBody()->setKinematic(false);
    vehicle->transform().setPositionAndRotation(bay.transform().position() - bay.transform().forward() * 4.0f, bay.transform().rotation());
    runFrames(2);
    ASSERT_TRUE(bay.arrived());
    bool barShown = false;
    // 3.9 s at 60 frames a second is 234 frames. They are run one by one and the bar is checked
    // after each, so even a bar that flashes for a single frame is caught.
    for (int f = 0; f < static_cast<int>(3.9 * 60); ++f) {
        runFrames(1);
        barShown = barShown || gc->parkingBar->activeSelf();
    }
    EXPECT_NE(gc->currentState, GameState::isLevelClear) << "not before 4 s";
    EXPECT_FALSE(barShown) << "no parking bar on a career level";
    EXPECT_EQ(playedCount(GameClips::kParkingChime), chimes);
    EXPECT_EQ(gate.Cam->priority, 0) << "no close-up of the parking gate";
    // With the two arrival frames this makes about 4.1 s, just past the four seconds.
    runSeconds(0.2);
    EXPECT_EQ(gc->currentState, GameState::isLevelClear);
}

// Visits all four destination kinds in free roam. They must be inactive, and standing where they
// are must not end the level, pay, unlock or report anything.
TEST_F(LevelOutcomeTest, FreeRoamHasNoDestinationThatPays) {
    // Set before start, since the mode is applied while the level loads.
    PrefsManager::SetFreeRoam(true);
    prefs->setInt("Cash", 300);
    start(0);
    LevelController& lc = *gc->levelController;
    // The four have different types, so each is cast to the common base to share one loop.
    for (Component* dest : {static_cast<Component*>(lc.NewLevelCompleteObject.get()), static_cast<Component*>(lc.LevelCompleteObject.get()),
                            static_cast<Component*>(lc.LevelCompleteParking.get()),
                            static_cast<Component*>(lc.LevelCompleteParkingPrecision.get())}) {
        SCOPED_TRACE(dest->sceneObject().name);
        EXPECT_FALSE(dest->sceneObject().activeInHierarchy());
        // Driven through where the destination stands, twice.
        for (int visit = 0; visit < 2; ++visit) {
            carryInto(*dest);
            // Longer than the career bay's four seconds and the parking bar's three, so a clear
            // that was started by the visit would have shown by now.
            runSeconds(5.0);
            // Moves the vehicle out, so the second visit is a new entry and not a longer first
            // one.
            carry({3.0f, 0.0f, -100.0f}, 0.0f);
        }
        EXPECT_EQ(gc->currentState, GameState::isGamePlay);
        EXPECT_EQ(prefs->getInt("Cash"), 300);
    }
    EXPECT_FALSE(PrefsManager::GetLevelUnlocked(1));
    EXPECT_TRUE(outcomes().empty());
}

} // namespace
} // namespace hh::test
