// The portrait parking game in its real scene: which area, course and vehicle a level opens, hearts
// lost to obstacles, the end of a level (once), the progress stored for the menu, and the pedal.
#include "fixtures/game_fixture.h"
#include "platform/physics/collision.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "portrait/pm_destination_controller.h"
#include "portrait/pm_obstacle_controller.h"
#include "portrait/portrait_level_picker.h"
#include "portrait/portrait_mode_health_controller.h"
#include "portrait/portrait_parking_levels_manager.h"
#include "progress/game_types.h"
#include "platform/ui/button.h"
#include "progress/prefs_manager.h"
#include "scenes/content_reader.h"
#include "scenes/portrait_content.h"
#include "vehicle/steering_controller.h"

#include <algorithm>

namespace hh::test {
namespace {

// Opens the real portrait scene, calls its components directly and checks what they leave in the
// scene, the log and the preferences. Tests that use play() get the manager, the player's vehicle
// and its health from it, and must call it before any other helper, since the helpers read those
// pointers. touch() and reachPad() take the place of the physics by handing a made-up collision to
// an obstacle or to the pad of the current level. Two tests need no scene and pass level JSON
// straight to readPortraitLevels().
class PortraitTest : public GameTest {
protected:
    // Level and vehicle go into the preferences before the scene loads, because the manager takes
    // its choice from there. Each call fetches the three pointers anew, so a test that loops over
    // levels works on the scene it has just opened.
    void play(int level, int vehicle = 0) {
        PrefsManager::store().setInt("CurrentPortraitLevel", level);
        PrefsManager::SetSelectedVehicle(vehicle);
        engine->scenes().loadScene(MTS::PORTRAIT_INDEX);
        runFrames(2);
        manager = engine->findObjectOfType<PortraitParkingLevelsManager>();
        ASSERT_NE(manager, nullptr);
        vehicle_ = manager->playerVehicle();
        ASSERT_NE(vehicle_, nullptr);
        health = vehicle_->getComponent<PortraitModeHealthController>();
        ASSERT_NE(health, nullptr);
    }
    // Searches only below the root of the current level, because the other levels stay in the
    // scene as inactive objects. The pointers belong to the scene and must not be kept across
    // another play().
    std::vector<PMObstacleController*> obstacles() const {
        SceneObject* level = manager->levels[static_cast<size_t>(manager->currentLevel)].get();
        std::vector<PMObstacleController*> out;
        for (auto* o : level->getComponentsInChildren<PMObstacleController>()) out.push_back(o);
        return out;
    }
    // Needs play() first and a level that has a pad, since the lookup result is dereferenced at
    // once.
    PMDestinationController& pad() const {
        SceneObject* level = manager->levels[static_cast<size_t>(manager->currentLevel)].get();
        return *level->getComponentInChildren<PMDestinationController>();
    }
    /// The player's vehicle touches the obstacle, as the physics would report it.
    void touch(PMObstacleController& o) {
        Collision c;
        c.gameObject = &vehicle_->sceneObject();
        // The single contact lies at the obstacle's own position; reachPad() passes a collision
        // without contacts.
        c.contacts.push_back({o.transform().position(), {0, 1, 0}, -0.01f});
        o.onCollisionEnter(c);
    }
    void reachPad() {
        Collision c;
        c.gameObject = &vehicle_->sceneObject();
        pad().onCollisionEnter(c);
    }
    // Compares the whole text of a line, so a longer line that merely contains the words is not
    // counted.
    int count(std::string_view line) const {
        return static_cast<int>(std::count_if(log.lines().begin(), log.lines().end(), [&](const auto& l) { return l.text == line; }));
    }

    PortraitParkingLevelsManager* manager = nullptr;
    VehicleController* vehicle_ = nullptr;
    PortraitModeHealthController* health = nullptr;
};

TEST_F(PortraitTest, StoredLevelTwelveWithVehicleTwoOpensOnlyTheDockCourseTwelveAndVehicleTwoAtItsStart) {
    // Level 12 lies between 10 and 14, which is the range of the area at index 1. Every area,
    // level and vehicle is checked, so one left open by mistake fails too.
    play(12, 2);
    for (size_t a = 0; a < manager->areas.size(); ++a) EXPECT_EQ(manager->areas[a]->activeSelf(), a == 1) << "area " << a;
    for (size_t l = 0; l < manager->levels.size(); ++l) EXPECT_EQ(manager->levels[l]->activeSelf(), l == 12) << "level " << l;
    for (size_t v = 0; v < manager->vehicles.size(); ++v) EXPECT_EQ(manager->vehicles[v]->activeSelf(), v == 2) << "vehicle " << v;
    const Vec3 start = manager->levelStartPositions[12]->position();
    // The frames run in play() may already have moved the vehicle a little, hence a distance and
    // not an exact match.
    EXPECT_LT(glm::distance(vehicle_->transform().position(), start), 1.0f);
}

TEST_F(PortraitTest, TheAreaChangesAfterLevelsNineAndFourteen) {
    // Pairs of level and expected area, taken from both sides of each border (9 and 10, 14 and 15)
    // plus the first and the last level.
    const std::pair<int, int> cases[] = {{0, 0}, {9, 0}, {10, 1}, {14, 1}, {15, 2}, {19, 2}};
    for (const auto& [level, area] : cases) {
        play(level);
        for (size_t a = 0; a < manager->areas.size(); ++a)
            EXPECT_EQ(manager->areas[a]->activeSelf(), static_cast<int>(a) == area) << "level " << level << ", area " << a;
    }
}

TEST_F(PortraitTest, TheDebugOverridesPlayTheirLevelAndVehicle) {
    PrefsManager::store().setInt("CurrentPortraitLevel", 3);
    PrefsManager::SetSelectedVehicle(0);
    engine->scenes().loadScene(MTS::PORTRAIT_INDEX);
    // Set on the scene's manager as a designer would, then the scene is created again from it.
    auto* m = engine->findObjectOfType<PortraitParkingLevelsManager>();
    // The overrides count from one while the indices count from zero: 17 plays level index 16, and
    // 3 picks vehicle index 2. Both must win over the stored 3 and 0.
    m->debugLevel = 17;
    m->debugVehicle = 3;
    // The choice is made in awake(), so it has to run again after the overrides are set.
    m->awake();
    runFrames(2);
    EXPECT_EQ(m->currentLevel, 16);
    EXPECT_EQ(m->currentVehicle, 2);
    EXPECT_TRUE(m->levels[16]->activeSelf());
    EXPECT_FALSE(m->levels[3]->activeSelf());
    EXPECT_TRUE(m->vehicles[2]->activeSelf());
}

TEST_F(PortraitTest, AStoredLevelTheSceneDoesNotHavePlaysTheFirstWithAnError) {
    // An index past the end of the list must fall back to level 0 and be named in the log.
    play(250);
    EXPECT_EQ(manager->currentLevel, 0);
    EXPECT_TRUE(manager->levels[0]->activeSelf());
    EXPECT_TRUE(log.contains("there is no level 250"));
}

TEST_F(PortraitTest, ThePickerLocksLevelsBeyondTheOneReachedAndTicksCompletedOnes) {
    engine->scenes().loadScene(MTS::MAINMENU_INDEX);
    runFrames(2);
    auto* picker = engine->findObjectOfType<PortraitLevelPicker>(true);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->levels.size(), 20u);
    // The stored number is the highest open index, so 4 opens levels 0 to 4 and locks 5 to 19.
    // Completion is kept apart under a key for each level, which is why only level 3 gets a tick.
    PrefsManager::store().setInt("PortraitLevelsUnlocked", 4); // as an older save may hold
    PrefsManager::store().setInt(PortraitLevelPicker::completedKey(3), 1);
    // The menu was loaded before these values were written, so the entries have to be brought up
    // to date by hand.
    picker->refresh();
    // The first level, the completed one, the last open one, the first locked one and the last of
    // all.
    for (int i : {0, 3, 4, 5, 19}) {
        const auto& e = picker->levels[static_cast<size_t>(i)];
        EXPECT_EQ(e.button->interactable, i <= 4) << "level " << i;
        EXPECT_EQ(e.lock->activeSelf(), i > 4) << "level " << i;
        EXPECT_EQ(e.tick->activeSelf(), i == 3) << "level " << i;
    }
}

TEST(PortraitContentTest, ABrokenCourseNamesTheFileTheLevelAndTheField) {
    // Each text breaks one rule: an unknown kind, a spacing of zero, an empty guide, an empty list
    // of levels. Beside it stands the path of the field that the error must name.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"levels":[{"start":{"position":[0,0]},"destination":{"position":[0,9]},"guide":[[0,9]],
            "obstacles":[{"kind":"tree","at":[1,1]}]}]})", "levels[0].obstacles[0].kind"},
        {R"({"levels":[{"start":{"position":[0,0]},"destination":{"position":[0,9]},"guide":[[0,9]],
            "obstacles":[{"kind":"cone","path":[[0,0],[0,8]],"spacing":0}]}]})", "levels[0].obstacles[0].spacing"},
        {R"({"levels":[{"start":{"position":[0,0]},"destination":{"position":[0,9]},"guide":[],"obstacles":[]}]})",
         "levels[0].guide"},
        {R"({"levels":[]})", "levels"},
    };
    for (const auto& [text, field] : cases) {
        try {
            readPortraitLevels(text, "content/portrait_levels.json");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ContentError& e) {
            // The field must follow the file name directly, so its path is checked from the root;
            // whatever the message says after it is left free.
            EXPECT_NE(std::string(e.what()).find(std::string("content/portrait_levels.json: ") + field), std::string::npos) << e.what();
        }
    }
}

TEST(PortraitContentTest, ARowOfConesIsSpreadAlongItsPathAtItsSpacing) {
    // Points are pairs of x and z. The cone path runs 5 along z and then 5 along x, 10 in all, so
    // a spacing of 2.5 puts cones at 0, 2.5, 5, 7.5 and 10, with a single one at the corner.
    const auto levels = readPortraitLevels(R"({"levels":[{"start":{"position":[0,0]},"destination":{"position":[0,9]},
        "guide":[[0,9]],"obstacles":[{"kind":"cone","path":[[0,0],[0,5],[5,5]],"spacing":2.5},
        {"kind":"wall","path":[[0,0],[0,4],[3,4]]}]}]})", "p.json");
    ASSERT_EQ(levels.size(), 1u);
    const auto& o = levels[0].obstacles;
    ASSERT_EQ(o.size(), 5u + 2u); // cones at 0, 2.5, 5 along z, then 2.5 and 5 along x; two wall pieces
    EXPECT_NEAR(o[1].position.z, 2.5f, 1e-3f);
    EXPECT_NEAR(o[3].position.x, 2.5f, 1e-3f);
    EXPECT_NEAR(o[4].position.x, 5.0f, 1e-3f);
    EXPECT_NEAR(o[1].yaw, 0.0f, 1e-3f); // each turned with its stretch of the path
    EXPECT_NEAR(o[4].yaw, 90.0f, 1e-3f);
    EXPECT_EQ(o[5].kind, LevelObject::Kind::Wall);
    // A wall gives one piece for each stretch, with the length of the stretch in size.z. The
    // second piece runs along x and still has its 3 in size.z, because length is measured before
    // the piece is turned.
    EXPECT_NEAR(o[5].size.z, 4.0f, 1e-3f);
    EXPECT_NEAR(o[6].size.z, 3.0f, 1e-3f);
}

TEST_F(PortraitTest, NextPlaysTheFollowingLevelAndAfterTheLastGoesToTheMenu) {
    const std::pair<int, int> cases[] = {{4, MTS::PORTRAIT_INDEX}, {19, MTS::MAINMENU_INDEX}};
    for (const auto& [level, scene] : cases) {
        play(level);
        reachPad();
        // The success panel appears three seconds after the clear, so its button can't be reached
        // earlier.
        runSeconds(3.1);
        ASSERT_TRUE(manager->successPanel->activeSelf());
        Transform* next = manager->successPanel->transform().find("Next");
        ASSERT_NE(next, nullptr);
        next->sceneObject().getComponent<Button>()->click();
        runFrames(2);
        EXPECT_EQ(engine->scenes().activeScene()->buildIndex(), scene) << "after level " << level;
        if (scene == MTS::PORTRAIT_INDEX) {
            // The click has replaced the scene, and manager still points into the one that was
            // left, so the new manager must be looked up.
            auto* now = engine->findObjectOfType<PortraitParkingLevelsManager>();
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(now->currentLevel, level + 1);
            EXPECT_EQ(PrefsManager::store().getInt("CurrentPortraitLevel"), level + 1);
        }
    }
}

TEST_F(PortraitTest, TouchingTheSameObstacleTwiceCostsOneHeart) {
    play(0);
    auto all = obstacles();
    ASSERT_GE(all.size(), 2u);
    touch(*all[0]);
    touch(*all[0]);
    // The repeated touch adds no hit: one hit of three hearts leaves two, and only a different
    // obstacle takes the next.
    EXPECT_EQ(health->hits, 1);
    EXPECT_EQ(health->heartsLeft(), 2);
    touch(*all[1]);
    EXPECT_EQ(health->heartsLeft(), 1);
    // An outcome of 0 means the level is still undecided; 1 stands for cleared and -1 for failed.
    EXPECT_EQ(manager->outcome(), 0);
}

TEST_F(PortraitTest, TheThirdHitFailsOnceAndThePadThenDoesNothing) {
    play(4);
    // Level 4 is being played, so a pad that still counted after the failure would raise this to 5
    // and be noticed below.
    PrefsManager::store().setInt("PortraitLevelsUnlocked", 4);
    auto all = obstacles();
    // Three obstacles use up the hearts, and the fourth is touched after the end to show that the
    // failure is not reported again.
    ASSERT_GE(all.size(), 4u);
    touch(*all[0]);
    touch(*all[1]);
    EXPECT_FALSE(manager->gameOver);
    touch(*all[2]);
    EXPECT_EQ(manager->outcome(), -1);
    touch(*all[3]);
    EXPECT_EQ(count("GameOver"), 1);
    reachPad();
    EXPECT_EQ(manager->outcome(), -1);
    EXPECT_EQ(count("Level Complete"), 0);
    // Failing leaves the vehicle enabled, whereas clearing the level disables it.
    EXPECT_TRUE(vehicle_->enabled());
    EXPECT_EQ(PrefsManager::store().getInt("PortraitLevelsUnlocked"), 4);
    // The fail panel comes 2 s later, in real time.
    runSeconds(1.9);
    EXPECT_FALSE(manager->failPanel->activeSelf());
    // Together with the 1.9 s above this makes 2.1 s, just past the delay.
    runSeconds(0.2);
    EXPECT_TRUE(manager->failPanel->activeSelf());
    EXPECT_FALSE(manager->successPanel->activeSelf());
}

TEST_F(PortraitTest, ThePadCompletesAndStoresProgressOnce) {
    struct Case {
        int level;
        int storedBefore;
        int storedAfter;
    };
    // The last level has no next one; a replayed early level keeps the later ones open.
    const Case cases[] = {{4, 4, 5}, {19, 19, 19}, {2, 10, 10}};
    // Clearing level 4 opens 5, level 19 leaves 19 as it is, and replaying level 2 must not pull a
    // stored 10 down to 3.
    for (const Case& c : cases) {
        play(c.level);
        PrefsManager::store().setInt("PortraitLevelsUnlocked", c.storedBefore);
        reachPad();
        EXPECT_EQ(manager->outcome(), 1);
        EXPECT_EQ(PrefsManager::store().getInt("PortraitLevelsUnlocked"), c.storedAfter) << "level " << c.level;
        // Puts the old number back, so that a second store would show: for level 4 the value would
        // turn into 5 again.
        PrefsManager::store().setInt("PortraitLevelsUnlocked", c.storedBefore);
        reachPad();
        // A touch after the clear must not change the progress either.
        touch(*obstacles()[0]);
        EXPECT_EQ(PrefsManager::store().getInt("PortraitLevelsUnlocked"), c.storedBefore) << "level " << c.level;
        EXPECT_FALSE(vehicle_->enabled());
        EXPECT_FALSE(manager->pauseButton->activeSelf());
    }
    // The log runs on through all three levels, so this is one line for each despite the second
    // visits to the pad.
    EXPECT_EQ(count("Level Complete"), 3);
}

TEST_F(PortraitTest, TheSuccessPanelComesThreeRealSecondsAfterTheClearEvenWhilePaused) {
    play(1);
    reachPad();
    // Game time stands still from here, so the panel can only appear if its delay is counted in
    // real time.
    engine->time().setTimeScale(0.0f);
    runSeconds(2.9);
    EXPECT_FALSE(manager->successPanel->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(manager->successPanel->activeSelf());
}

TEST_F(PortraitTest, ThePedalDrivesWhileHeldAndHoldsFullBrakeAfterRelease) {
    play(0);
    auto* pedal = engine->findObjectOfType<SteeringController>();
    ASSERT_NE(pedal, nullptr);
    runFrames(5);
    // Before the first press the vehicle rolls free: the brake is applied by a release, not by the
    // mere absence of a press.
    EXPECT_EQ(vehicle_->inputs().throttle, 0.0f);
    EXPECT_EQ(vehicle_->inputs().brake, 0.0f);
    pedal->press();
    runSeconds(1.0);
    EXPECT_EQ(vehicle_->inputs().throttle, 1.0f);
    EXPECT_EQ(vehicle_->inputs().brake, 0.0f);
    EXPECT_GT(vehicle_->speed(), 0.5f);
    pedal->release();
    // Looks again after each second, so a brake that is applied once and then fades would be
    // caught.
    for (int second = 0; second < 3; ++second) {
        runSeconds(1.0);
        EXPECT_EQ(vehicle_->inputs().throttle, 0.0f);
        EXPECT_EQ(vehicle_->inputs().brake, 1.0f) << "after " << second + 1 << " s";
    }
    EXPECT_LT(vehicle_->speed(), 0.5f);
    pedal->press();
    // The press reaches the vehicle's inputs through the frames, not at the moment of the call.
    runFrames(2);
    EXPECT_EQ(vehicle_->inputs().brake, 0.0f);
}

} // namespace
} // namespace hh::test
