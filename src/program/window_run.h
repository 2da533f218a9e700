// The game in a window: the menu, or straight into a level with --level; --seconds and --screenshot
// for a timed run that writes a picture of its last frame.
#pragma once

#include "program/options.h"

namespace hh {

int runWindowed(const ProgramOptions& options);

} // namespace hh
