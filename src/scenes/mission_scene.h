// Builds a level's mission (trailer, transporter, machine, fuel, food or cargo-plane objects) under the
// level's object, so that it opens and closes with the level. Each kind has a builder of its own; this
// file only dispatches.
#pragma once

#include "scenes/content.h"

namespace hh {

class Level;
class Scene;
class SceneObject;

/// `levelObject` holds the level's `Level` and its `MissionProgress` (kind set; the builder sets the steps).
void buildMission(Scene& scene, const LevelEntry& entry, Level& level, SceneObject& levelObject);

} // namespace hh
