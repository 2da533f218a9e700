/*
 * Picks the builder that matches the level's mission name and passes it the scene, entry, level
 * and level object unchanged. The first match returns, so at most one builder runs per call, and
 * only an unmatched name reaches the warning at the end.
 */
#include "scenes/mission_scene.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/engine.h"
#include "scenes/fuel_food_missions.h"
#include "scenes/machine_missions.h"
#include "scenes/trailer_missions.h"

namespace hh {

// Names are compared exactly, including case. A kind added to the content list needs a branch here
// too, or its levels are built without mission objects.
void buildMission(Scene& scene, const LevelEntry& entry, Level& level, SceneObject& levelObject) {
    if (entry.mission == "FuelSharing") return buildFuelSharingMission(scene, entry, level, levelObject);
    if (entry.mission == "Refuel") return buildRefuelMission(scene, entry, level, levelObject);
    if (entry.mission == "FoodTruck") return buildFoodTruckMission(scene, entry, level, levelObject);
    if (entry.mission == "CargoPlane") return buildCargoPlaneMission(scene, entry, level, levelObject);
    if (entry.mission == "Forklift") return buildForkliftMission(scene, entry, level, levelObject);
    if (entry.mission == "Crane") return buildCraneMission(scene, entry, level, levelObject);
    if (entry.mission == "Trailer") return buildTrailerMission(scene, entry, level, levelObject);
    // Both transporter kinds use the same builder; the last argument is true only for
    // CarTransporterTwo.
    if (entry.mission == "CarTransporter") return buildTransporterMission(scene, entry, level, levelObject, false);
    if (entry.mission == "CarTransporterTwo") return buildTransporterMission(scene, entry, level, levelObject, true);
    // A kind the content allows but this build has no objects for is played as a plain level.
    scene.engine().log().warn("level '" + entry.name + "': no mission objects for '" + entry.mission + "'");
}

} // namespace hh
