// The gameplay scene's notice that a cleared level has opened a new mode, and the value assets
// that say which level opens which mode (the menu hands them to the remote configuration).
#pragma once

#include "progress/game_types.h"
#include "scenes/content.h"

namespace hh {

class Engine;
class GameControllerScript;
class IntValue;
class Scene;
class UnlockedMode;

/// The index of the first level of `mode` in the level list, or -1 when the list has none.
int firstLevelOfMode(const GameContent& content, ModeType mode);

/// The 1-based number of the level whose clearing opens `mode`: the level just before the mode's
/// first. Made with that number the first time it is asked for in a run, so a value the remote
/// configuration put there since is kept.
IntValue& modeUnlockLevel(Engine& engine, const GameContent& content, ModeType mode);

/// Builds the notice canvas (hidden) over the level-clear dialogue, listening for cleared levels.
UnlockedMode& buildModeUnlockNotice(Scene& scene, GameControllerScript& controller, const GameContent& content);

} // namespace hh
