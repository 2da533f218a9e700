// `heavyhaul --headless --infinite [--location L] [--vehicle V] --autoplay --max-seconds S`: the bot
// drives the endless highway and one JSON line says how far it got and how it went.
#pragma once

#include "program/options.h"

#include <string>

namespace hh {

class Engine;

/// The environments of the infinite drive, as the menu names them.
bool isInfiniteLocation(const std::string& name);
/// Stores what the menu would for the chosen environment and vehicle, loads scene 3 and, with
/// --autoplay, puts the bot at the controls.
void startInfiniteSession(Engine& engine, const ProgramOptions& options);
int runInfiniteAutoplay(const ProgramOptions& options);

} // namespace hh
