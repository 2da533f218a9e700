// Filled rounded rectangles for the interface, cut so that a tiled software rasteriser draws them
// cheaply: Dear ImGui fills one as a fan of long thin triangles from one corner, each of which touches
// every tile of the rectangle; here the inside is a few whole rectangles and each corner a small fan
// of its own, with the same smoothed rim, for the same pixels.
#pragma once

#include <imgui.h>

namespace hh {

/// Fills the rectangle `min`–`max` in `list` with `color`, its corners rounded by `rounding` pixels
/// (the corners `flags` names, as for ImDrawList::AddRectFilled; none named means all), with an
/// anti-aliased edge when the list asks for one. Needs the current ImGui context. `hidden` is a
/// rectangle (min x, min y, max x, max y) that an opaque fill drawn afterwards covers: no pixel of it
/// is filled, since none would show (a shadow under a solid panel).
void fillRoundRect(ImDrawList& list, const ImVec2& min, const ImVec2& max, ImU32 color, float rounding,
                   ImDrawFlags flags = 0, const ImVec4& hidden = ImVec4(0, 0, 0, 0));

/// A rectangle wholly inside the rounded rectangle `min`–`max` (its rounded corners and smoothed rim
/// left out), for `hidden` above.
ImVec4 coveredInside(const ImVec2& min, const ImVec2& max, float rounding);

} // namespace hh
