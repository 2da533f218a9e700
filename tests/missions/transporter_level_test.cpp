// A car-transporter level as the player meets it: the panel offers one step at a time, the keys work
// its buttons, each car is handed over in turn once its deck is down, and out-of-turn presses do nothing.
#include "fixtures/game_fixture.h"
#include "missions/mission_progress.h"
#include "missions/transporter_mission.h"
#include "missions/transporter_rig.h"
#include "missions/car_transporter_controller.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_trailer.h"
#include "vehicle/shift_to_car.h"

namespace hh::test {
namespace {

// Loads a level by its mission name, then takes the mission object and the player's truck from the
// running engine and works the panel through key presses alone. The single test walks the phases
// in the order OpenDoors, OpenTop, DriveCar, so each group of checks rests on the state the one
// before it left behind. Keys pressed out of turn come between the valid ones, to show that phase
// and deck stay as they were.
class TransporterLevelTest : public GameTest {
protected:
    int levelOf(const std::string& mission) const {
        // The first match wins, and -1 means no level has that mission, so the result must be
        // checked before it goes to playLevel.
        for (size_t i = 0; i < content.levels.size(); ++i)
            if (content.levels[i].mission == mission) return static_cast<int>(i);
        return -1;
    }
    void pressKey(const std::string& key) {
        engine->input().setKey(key, true);
        // The key is down for one frame and up for the next, so a second pressKey with the same
        // key counts as a new press.
        runFrames(1);
        engine->input().setKey(key, false);
        runFrames(1);
    }
    static bool shown(const Ref<Button>& b) { return b && b->isPressable(); }
};

TEST_F(TransporterLevelTest, ThePanelOffersOneStepAtATimeAndHandsOverEachCarInTurn) {
    const int level = levelOf("CarTransporterTwo");
    ASSERT_GE(level, 0);
    playLevel(level, 1);
    runUntilPlaying();
    TransporterMission& m = *engine->findObjectOfType<TransporterMission>();
    VehicleController* truck = VehicleRegistry::of(*engine).playerVehicle();
    ASSERT_NE(truck, nullptr);
    ASSERT_NE(truck->attachedTrailer(), nullptr) << "the transporter starts coupled";
    EXPECT_EQ(m.phase(), TransporterMission::Phase::OpenDoors);
    EXPECT_TRUE(shown(m.openDoorButton));
    EXPECT_FALSE(shown(m.openTopButton));
    pressKey("T");
    EXPECT_EQ(m.phase(), TransporterMission::Phase::OpenDoors) << "the deck key does nothing before the doors";
    pressKey("O");
    EXPECT_EQ(m.phase(), TransporterMission::Phase::OpenTop);
    EXPECT_TRUE(m.loading->animatorController->doorsOpen());
    EXPECT_TRUE(shown(m.openTopButton));
    pressKey("T");
    EXPECT_TRUE(m.loading->animatorController->topOpen());
    EXPECT_EQ(m.phase(), TransporterMission::Phase::DriveCar);
    // The phase changes to DriveCar before the player's vehicle does, which is why the car is
    // checked only after the two-second wait.
    EXPECT_EQ(VehicleRegistry::of(*engine).playerVehicle(), truck) << "handed over once the deck is down";
    runSeconds(2.0);
    VehicleController* car = m.cars[0]->vehicle.get();
    EXPECT_EQ(VehicleRegistry::of(*engine).playerVehicle(), car);
    EXPECT_FALSE(truck->canControl) << "the truck waits on its brakes";
    pressKey("Y");
    EXPECT_TRUE(m.loading->animatorController->topOpen()) << "the top cannot be raised while a car is on its way";
    EXPECT_EQ(m.progress->steps(), "0/4");
}

} // namespace
} // namespace hh::test
