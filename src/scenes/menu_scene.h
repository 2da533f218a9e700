// The menu scene (build index 0), where the application starts: the showroom of player vehicles,
// the play, settings, level and vehicle screens, the loading screen, and the menu's controllers,
// analytics and remote configuration.
#pragma once

#include "scenes/content.h"

namespace hh {

class Scene;

void buildMenuScene(Scene& scene, const GameContent& content);

} // namespace hh
