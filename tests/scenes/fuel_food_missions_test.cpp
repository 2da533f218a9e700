// The fuel, food-truck and cargo-plane levels as shipped: their objects, the bay kept shut until the
// mission is done, the hose failing the level once, the cut-scene holding the truck.
#include "fixtures/game_fixture.h"
#include "gameplay/destinations.h"
#include "gameplay/level.h"
#include "missions/fill_tank_controller.h"
#include "missions/food_level_controller.h"
#include "missions/food_truck_checkpoint.h"
#include "missions/fuel_sharing_controller.h"
#include "missions/hose_line.h"
#include "missions/mission_progress.h"
#include "missions/refuel_stop.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/fuel_food_missions.h"
#include "traffic/traffic_controller.h"

namespace hh::test {
namespace {

// Plays the shipped mission levels and watches the mission's objects, its step count and the bay's
// collider together. play() finds a level by its mission's name, starts it with the first vehicle
// it lists and returns once play has begun; the tests then drive the mission by keys, direct calls
// or waiting. The setup checks at the end need no engine: they feed broken JSON to the check
// functions and read the error.
class FuelFoodLevelsTest : public GameTest {
protected:
    // Gives the first level with this mission, so later levels of the same kind are not the ones
    // played; -1 when there is none.
    int levelOf(const std::string& mission) const {
        for (size_t i = 0; i < content.levels.size(); ++i)
            if (content.levels[i].mission == mission) return static_cast<int>(i);
        return -1;
    }
    // Needs a valid level index and at least one vehicle id in it. An id that matches no vehicle
    // falls back to index 0.
    int vehicleFor(int level) const {
        const std::string& id = content.levels[static_cast<size_t>(level)].vehicles.front();
        for (size_t i = 0; i < content.vehicles.size(); ++i)
            if (content.vehicles[i].id == id) return static_cast<int>(i);
        return 0;
    }
    GameControllerScript& play(const std::string& mission) {
        const int level = levelOf(mission);
        EXPECT_GE(level, 0) << mission;
        GameControllerScript& gc = playLevel(level, vehicleFor(level));
        runUntilPlaying();
        return gc;
    }
    // Asks the registry at every call, so it follows a change of the player's vehicle.
    VehicleController& player() { return *VehicleRegistry::of(*engine).playerVehicle(); }
    MissionProgress& progress(GameControllerScript& gc) { return *gc.level->getComponent<MissionProgress>(); }
};

TEST_F(FuelFoodLevelsTest, EveryKindHasTwoCareerLevelsWithTheirOwnInstructionsAndVehicles) {
    for (const char* kind : {"FuelSharing", "Refuel", "FoodTruck", "CargoPlane"}) {
        int n = 0;
        for (const LevelEntry& l : content.levels) {
            if (l.mission != kind) continue;
            ++n;
            EXPECT_EQ(l.mode, ModeType::Career) << l.name;
            EXPECT_FALSE(l.instructions.empty()) << l.name;
            EXPECT_LE(l.vehicles.size(), 2u) << l.name;
        }
        EXPECT_GE(n, 2) << kind;
    }
}

TEST_F(FuelFoodLevelsTest, AMissionLevelHasTheTownWithoutItsTraffic) {
    play("FoodTruck");
    runSeconds(0.5);
    EXPECT_EQ(engine->findObjectOfType<TrafficController>(), nullptr);
    EXPECT_GT(engine->scenes().loadedScenes().size(), 1u) << "the town is loaded";
    // The contrast gives the null result above its meaning: the same lookup does find a controller
    // where there is traffic.
    playLevel(6);
    runUntilPlaying();
    runSeconds(0.5);
    EXPECT_NE(engine->findObjectOfType<TrafficController>(), nullptr) << "a plain career level has its traffic";
}

TEST_F(FuelFoodLevelsTest, FallingBehindTheTankerBurstsTheHoseAndFailsTheLevelOnce) {
    GameControllerScript& gc = play("FuelSharing");
    auto* hose = engine->findObjectOfType<FuelSharingController>();
    ASSERT_NE(hose, nullptr);
    gc.toggleEngine();
    // The player stands still on the handbrake while the tanker drives off.
    const double burst = [&] {
        // Waits at most 3600 frames, one minute, and gives the time of the burst in seconds: frame
        // 300 is 5.0. Without a burst the result is -1.
        for (int i = 0; i < 60 * 60; ++i) {
            player().inputs().handbrake = true;
            runFrames(1);
            if (hose->isGameOver()) return i / 60.0;
            // The hose has to burst first and the level fail afterwards, so a level already over
            // at this point is an error.
            EXPECT_NE(gc.currentState, GameState::isGameOver) << "failed before the hose burst";
        }
        return -1.0;
    }();
    // Refuses the -1 of a hose that held, and also the 0 of one that burst in the very first
    // frame.
    ASSERT_GT(burst, 0.0);
    EXPECT_GE(hose->distance, hose->maxAllowedDistance);
    EXPECT_EQ(progress(gc).done(), 1) << "the hose had been joined";
    // The level fails about two seconds after the burst: not yet at 1.9 s, but by 2.1 s.
    runSeconds(1.9);
    EXPECT_NE(gc.currentState, GameState::isGameOver);
    runSeconds(0.2);
    EXPECT_EQ(gc.currentState, GameState::isGameOver);
    const auto failed = [&] {
        int n = 0;
        // rfind with position 0 looks only at the start of the name, so this counts the events
        // that begin with F_L_.
        for (const std::string& e : analyticsEvents()) n += e.rfind("F_L_", 0) == 0;
        return n;
    };
    EXPECT_EQ(failed(), 1);
    // Three seconds more show that the failure is not reported again while the hose stays burst.
    runSeconds(3.0);
    EXPECT_EQ(failed(), 1);
}

TEST_F(FuelFoodLevelsTest, TheHoseRunsFromThePlayersTruckToTheTanker) {
    GameControllerScript& gc = play("FuelSharing");
    gc.toggleEngine();
    runSeconds(4.0);
    auto* line = engine->findObjectOfType<HoseLine>();
    ASSERT_NE(line, nullptr);
    // Both ends are stored in the local space of what they hang on, so they are turned into world
    // points before being compared.
    const Vec3 a = line->from->transformPoint(line->fromLocal), b = line->to->transformPoint(line->toLocal);
    // The hose is one object stretched along z and centred between its ends: for ends 6 apart the
    // scale is 6 and the position 3 from each.
    EXPECT_NEAR(line->transform().lossyScale().z, glm::length(b - a), 0.05f);
    EXPECT_LT(glm::length(line->transform().position() - (a + b) * 0.5f), 0.05f);
    EXPECT_EQ(line->from.get()->parent(), &player().transform());
}

TEST_F(FuelFoodLevelsTest, TheBayStaysShutUntilEveryTankIsFull) {
    GameControllerScript& gc = play("Refuel");
    auto* bay = engine->findObjectOfType<NewCareerFinalDestination>();
    ASSERT_NE(bay, nullptr);
    Collider* gate = bay->getComponent<Collider>();
    EXPECT_FALSE(gate->enabled());
    std::vector<RefuelStop*> stops = engine->findObjectsOfType<RefuelStop>();
    // One stop for each mission step; with fewer stops than steps the bay could not open by
    // filling them all.
    ASSERT_EQ(static_cast<int>(stops.size()), progress(gc).total);
    for (size_t i = 0; i < stops.size(); ++i) {
        // Checked before each filling, so the bay is still shut with only the last tank to go.
        EXPECT_FALSE(gate->enabled()) << "after " << i << " tanks";
        FillTankController& tank = *stops[i]->tank.get();
        tank.Initiate();
        tank.StartFilling();
        runSeconds(10.0);
        EXPECT_TRUE(tank.isComplete());
    }
    runFrames(1);
    EXPECT_TRUE(gate->enabled());
    EXPECT_TRUE(progress(gc).complete());
}

TEST_F(FuelFoodLevelsTest, TheRefuelKeyHeldAtATankFillsItAndLettingGoStopsIt) {
    GameControllerScript& gc = play("Refuel");
    (void)gc;
    RefuelStop* stop = engine->findObjectsOfType<RefuelStop>().front();
    FillTankController& tank = *stop->tank.get();
    tank.Initiate();
    runFrames(1);
    // The multiplier is the share of a tank filled in a second, so a key held for one second
    // should give just that much.
    const float perSecond = tank.multiplier;
    engine->input().setKey("F", true);
    runSeconds(1.0);
    engine->input().setKey("F", false);
    runFrames(2);
    const float held = tank.progress();
    EXPECT_NEAR(held, perSecond, 0.05f);
    runSeconds(1.0);
    // A second without the key must add nothing, and must not drain the tank either.
    EXPECT_FLOAT_EQ(tank.progress(), held);
    engine->input().setKey("F", true);
    // Time for another 95 % of a tank. At 0.2 a second that is 4.75 s, and with the 0.2 already in
    // it the total passes 1.
    runSeconds(0.95 / perSecond);
    engine->input().setKey("F", false);
    runFrames(2);
    EXPECT_TRUE(tank.isComplete());
}

TEST_F(FuelFoodLevelsTest, TheCutSceneHoldsTheTruckForSeventeenSecondsAndThenTheBayOpens) {
    GameControllerScript& gc = play("CargoPlane");
    gc.toggleEngine();
    Collider* gate = engine->findObjectOfType<NewCareerFinalDestination>()->getComponent<Collider>();
    // The checks at 16 s and 17.5 s close in on the 17 s of the cut-scene from both sides.
    runSeconds(16.0);
    EXPECT_FALSE(player().canControl);
    EXPECT_FALSE(gate->enabled());
    EXPECT_EQ(progress(gc).done(), 0);
    runSeconds(1.5);
    // Control, bay and step count change together at the end; a truck let go with the bay still
    // shut could not finish.
    EXPECT_TRUE(player().canControl);
    EXPECT_TRUE(gate->enabled());
    EXPECT_EQ(progress(gc).done(), 1);
}

TEST_F(FuelFoodLevelsTest, AFoodTruckLevelHasAStallPerStepAndOnlyTheFirstIsOpen) {
    GameControllerScript& gc = play("FoodTruck");
    auto* food = engine->findObjectOfType<FoodLevelController>();
    ASSERT_NE(food, nullptr);
    ASSERT_EQ(static_cast<int>(food->foodcheckpoints.size()), progress(gc).total);
    // Only index 0 may be open, which makes the stalls a sequence from the start.
    for (size_t i = 0; i < food->foodcheckpoints.size(); ++i)
        EXPECT_EQ(food->foodcheckpoints[i]->isOpen(), i == 0) << i;
    EXPECT_FALSE(food->deliverButton->activeSelf());
}

// One refused layout: the mission kind selects the check, and error is the fragment its message
// must contain.
struct BadSetup {
    const char* mission;
    const char* setup;
    const char* error; // part of the message
};

TEST(FuelFoodSetupTest, ABrokenSetupNamesTheFileTheLevelAndTheField) {
    const BadSetup cases[] = {
        {"FuelSharing", R"({"route": [[0, 10]]})", "missionSetup.friendly"},
        {"FuelSharing", R"({"friendly": {"position": [0, 0]}, "route": []})", "missionSetup.route"},
        {"FuelSharing", R"({"friendly": {"position": [0, 0]}, "route": [[0, 9]], "maxDistance": 5})", "maxDistance"},
        {"Refuel", R"({"tanks": []})", "missionSetup.tanks"},
        {"Refuel", R"({"tanks": [{"position": [0, 0]}], "fillSeconds": 0})", "fillSeconds"},
        {"FoodTruck", R"({"stalls": [{"position": ["x", 0]}]})", "stalls[0].position"},
        {"FoodTruck", R"({"stalls": [{"position": [0, 0]}], "walkways": [{"from": [0, 0], "to": [0, 3]}]})", "walkways[0]"},
        {"CargoPlane", R"({})", "missionSetup.plane"},
    };
    for (const BadSetup& c : cases) {
        SCOPED_TRACE(std::string(c.mission) + " " + c.setup);
        LevelEntry level;
        level.name = "Test";
        level.mode = ModeType::Career;
        level.mission = c.mission;
        const nlohmann::json setup = nlohmann::json::parse(c.setup);
        // The file name and the path of the field are handed in here, which is how the message can
        // name them. The JSON is declared first and so outlives the field built on it.
        const JsonField field(setup, "content/levels.json", "levels[20].missionSetup");
        try {
            // The mission is a single string, so just one of the four checks runs for each case.
            if (level.mission == "FuelSharing") checkFuelSharingSetup(level, field);
            if (level.mission == "Refuel") checkRefuelSetup(level, field);
            if (level.mission == "FoodTruck") checkFoodTruckSetup(level, field);
            if (level.mission == "CargoPlane") checkCargoPlaneSetup(level, field);
            // Reached only when the check returns without throwing, that is, when it took the
            // broken layout.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("content/levels.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.error), std::string::npos) << what;
        }
    }
}

} // namespace
} // namespace hh::test
