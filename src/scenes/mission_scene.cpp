#include "scenes/mission_scene.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "scenes/trailer_missions.h"

namespace hh {

void buildMission(Scene& scene, const LevelEntry& entry, Level& level, SceneObject& levelObject) {
    if (entry.mission == "Trailer") return buildTrailerMission(scene, entry, level, levelObject);
    if (entry.mission == "CarTransporter") return buildTransporterMission(scene, entry, level, levelObject, false);
    if (entry.mission == "CarTransporterTwo") return buildTransporterMission(scene, entry, level, levelObject, true);
    // A kind the content allows but this build has no objects for is played as a plain level.
    scene.engine().log().warn("level '" + entry.name + "': no mission objects for '" + entry.mission + "'");
}

} // namespace hh
