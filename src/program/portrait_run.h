// `heavyhaul --headless --portrait-level N [--vehicle V] [--autoplay]` plays a portrait parking level
// and prints how it ended; `heavyhaul portrait-levels` lists the levels.
#pragma once

#include "program/options.h"

namespace hh {

int runPortrait(const ProgramOptions& options);
int printPortraitLevels(const ProgramOptions& options);

} // namespace hh
