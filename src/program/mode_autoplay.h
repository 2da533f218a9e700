// `heavyhaul --headless --scene N --autoplay` for the menu's extra modes (6 zig-zag, 7 police chase,
// 8 parking showcase): the bot plays the mode through the player's controls (the showcase is only
// watched) and one JSON line says how it went.
#pragma once

#include "program/options.h"

namespace hh {

/// Whether the bot can play the scene of this build index on its own (not a level of scene 1).
bool isModeScene(int buildIndex);
int runModeAutoplay(const ProgramOptions& options);

class Engine;
class ExtraModeController;
/// Loads the mode's scene (with the chosen --vehicle) and, with --autoplay, puts the bot at its
/// controls; returns the mode, or null when the scene has none.
ExtraModeController* startModeSession(Engine& engine, const ProgramOptions& options);

} // namespace hh
