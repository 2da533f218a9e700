// The gameplay scene (build index 1): the world, every level of the level list with its checkpoints
// and objects, the destinations of each mode, the cameras, the controllers and the interface; and the
// environment scene (build index 2) loaded on top for levels that ask for it.
#pragma once

#include "scenes/content.h"

namespace hh {

class Scene;

void buildGameplayScene(Scene& scene, const GameContent& content);
void buildEnvironmentScene(Scene& scene, const GameContent& content);

/// Template names of the player vehicles, in garage order: for the gameplay scene and for parking.
std::string playerVehicleTemplate(const VehicleEntry& v);
std::string parkingVehicleTemplate(const VehicleEntry& v);

} // namespace hh
