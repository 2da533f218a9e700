// Driving the interface from outside, headless: `heavyhaul ui-tree` prints a scene's widgets as JSON,
// and `heavyhaul --headless --script FILE` plays a plain-text script of steps, one per line:
//   click PATH-OR-LABEL     tap a control, as a finger would
//   back                    the back key (Escape)
//   wait SECONDS            let the game run
//   autoplay                the bot driver plays the current level until it is cleared or failed
//   expect-scene N          the scene shown has this build index
//   expect-text PATH TEXT   a text shows exactly this
//   expect-pref KEY VALUE   the save holds this value under KEY
// Blank lines and lines starting with # are skipped. The first failed step stops the run.
#pragma once

#include "program/options.h"

namespace hh {

int printUiTree(const ProgramOptions& options);
int runScript(const ProgramOptions& options);

} // namespace hh
