// Which of the three areas of the portrait course a level is laid out in.
#pragma once

namespace hh {

inline constexpr int kPortraitAreaCount = 3;

/// Levels 0-9 are in the car park (area 0), 10-14 on the dock (area 1), 15 on at the construction site (area 2).
constexpr int portraitAreaForLevel(int level) { return level < 10 ? 0 : level < 15 ? 1 : 2; }

} // namespace hh
