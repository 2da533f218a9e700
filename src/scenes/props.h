// Templates of the props levels place (cones, barriers, parked cars, crates, bollards) and of the hit
// marker that pops up over an obstacle hit while parking.
#pragma once

#include "scenes/content.h"

#include <string>

namespace hh {

class Engine;

/// Registers "Props/Cone", "Props/Barrier", "Props/ParkedCar", "Props/Crate", "Props/Bollard" and
/// "Props/HitMarker" with the template store.
void registerPropTemplates(Engine& engine);

/// The template name of a level object kind, or empty for kinds that are not props (water, walls).
std::string propTemplate(LevelObject::Kind kind);

} // namespace hh
