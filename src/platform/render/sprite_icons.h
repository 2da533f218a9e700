// The interface's pictures drawn as vector shapes (pause, indicator arrows, pedals, speaker, lock...),
// so that they stay crisp at any screen size and need no texture.
#pragma once

#include <imgui.h>

#include <string_view>

namespace hh {

/// Draws the icon named `name` in `color`, centred in the largest square that fits between `min` and
/// `max`. Draws nothing and returns false for a name that has no icon.
bool drawSpriteIcon(ImDrawList& list, std::string_view name, ImVec2 min, ImVec2 max, ImU32 color);

} // namespace hh
