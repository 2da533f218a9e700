// The saved vehicle choice at the ends of the vehicle list: the last vehicle is driven, and a number
// past the end (or below 0) spawns the first vehicle with an error in the log.
#include "fixtures/game_fixture.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"

namespace hh::test {
namespace {

class VehicleChoiceTest : public GameTest {};

TEST_F(VehicleChoiceTest, ASavedVehicleOutsideTheListSpawnsTheFirstVehicle) {
    const int count = static_cast<int>(content.vehicles.size());
    ASSERT_GT(count, 1);
    struct Case {
        int saved;
        int driven;
        bool logged;
    };
    const std::vector<Case> cases = {
        {count - 1, count - 1, false}, {count, 0, true}, {count + 1, 0, true}, {-1, 0, true}, {0, 0, false}};
    for (const int level : {6, 0}) { // a career level and a parking level, each with its own list
        for (const Case& c : cases) {
            SCOPED_TRACE("level " + std::to_string(level) + ", saved vehicle " + std::to_string(c.saved));
            GameControllerScript& gc = playLevel(level, c.saved);
            const auto& list = level == 6 ? gc.vehicleArrayRoot : gc.vehicleArrayParking;
            EXPECT_EQ(static_cast<int>(list.size()), count);
            runFrames(1);
            VehicleController* v = VehicleRegistry::of(*engine).playerVehicle();
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->sceneObject().name, content.vehicles[static_cast<size_t>(c.driven)].name);
            EXPECT_EQ(log.contains("SelectedVehicle " + std::to_string(c.saved) + " has no vehicle"), c.logged);
            log.clear();
        }
    }
}

} // namespace
} // namespace hh::test
