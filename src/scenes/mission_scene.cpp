#include "scenes/mission_scene.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/engine.h"

namespace hh {

void buildMission(Scene& scene, const LevelEntry& entry, Level& level, SceneObject& levelObject) {
    (void)level;
    (void)levelObject;
    // A kind the content allows but this build has no objects for is played as a plain level.
    scene.engine().log().warn("level '" + entry.name + "': no mission objects for '" + entry.mission + "'");
}

} // namespace hh
