// The recipes of the game's sounds, made by code. They run at build time (tools/render_game_clips.cpp
// writes their samples into the program), so no scene pays for them when it starts.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace hh {

/// The samples (mono, GameClips::kRate per second) of the game clip of this name; empty for a name not
/// in GameClips. The same samples on every run.
std::vector<std::int16_t> synthesizeGameClip(std::string_view name);

} // namespace hh
