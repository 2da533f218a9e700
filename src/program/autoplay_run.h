// `heavyhaul --headless --level N [--vehicle V] [--free-roam] --autoplay`: stores the choice the menu
// would store, starts the gameplay scene, lets the bot driver play it and prints one JSON line.
#pragma once

#include "program/options.h"

namespace hh {

int runAutoplay(const ProgramOptions& options);

} // namespace hh
