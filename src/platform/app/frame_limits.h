// How long a frame may count for in either host: a longer stall (loading, a dragged window, a slow
// machine) counts as this much, so physics runs at most this many steps in one frame and cannot fall
// further behind each frame (the spiral of death).
#pragma once

namespace hh {

inline constexpr float kMaxFrameSeconds = 0.1f;

} // namespace hh
