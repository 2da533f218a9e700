/*
 * Holds the fixed list of mission kinds and routes a level's setup to the checker for its kind.
 * The checks run in order, and a failed one ends the call by throwing.
 */
#include "scenes/mission_content.h"

#include "scenes/fuel_food_missions.h"
#include "scenes/machine_mission_content.h"
#include "scenes/trailer_missions.h"

namespace hh {

// Built on the first call and kept for the rest of the run, so callers may hold on to the
// reference.
const std::vector<std::string>& missionKinds() {
    static const std::vector<std::string> kinds{"none",     "Trailer",     "CarTransporter", "CarTransporterTwo",
                                                "Forklift", "Crane",       "FuelSharing",    "Refuel",
                                                "FoodTruck", "CargoPlane"};
    return kinds;
}

// A kind without a branch below passes once its setup is known to be an object. Both transporter
// kinds share one checker, which can tell them apart by the level it receives.
void checkMissionSetup(const LevelEntry& level, const JsonField& setup) {
    if (!setup.json().is_object()) setup.fail("should be an object");
    if (level.mission == "none" && !setup.json().empty()) setup.fail("a level without a mission has no mission setup");
    if (level.mission == "FuelSharing") checkFuelSharingSetup(level, setup);
    if (level.mission == "Refuel") checkRefuelSetup(level, setup);
    if (level.mission == "FoodTruck") checkFoodTruckSetup(level, setup);
    if (level.mission == "CargoPlane") checkCargoPlaneSetup(level, setup);
    if (level.mission == "Forklift") checkForkliftSetup(level, setup);
    if (level.mission == "Crane") checkCraneSetup(level, setup);
    if (level.mission == "Trailer") checkTrailerSetup(level, setup);
    if (level.mission == "CarTransporter" || level.mission == "CarTransporterTwo") checkTransporterSetup(level, setup);
}

} // namespace hh
