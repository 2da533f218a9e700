// Whether an optional, fixed per-frame cost (smoothing the edges after drawing) still fits in the
// frame time the game aims for. A phone's GPU smooths a 720p frame in a fraction of a millisecond; a
// software rasteriser on two cores needs a quarter of a frame for it, and there the game keeps its
// frame rate rather than its edges. Judged on the median of whole windows of frames, so one hitch
// (a scene loading) changes nothing, and the work is taken back on only with room to spare, so it
// does not flicker on and off.
#pragma once

#include <vector>

namespace hh {

class FrameBudget {
public:
    /// Frames judged together (a second and a half at 60 frames a second).
    static constexpr int kWindow = 90;
    /// The work comes back only when the frame would stay this far under the budget with it.
    static constexpr float kHeadroom = 0.85f;

    /// 0 (the default) never holds the work back.
    void setBudget(float seconds);
    float budget() const { return m_budget; }
    /// Whether the next frame may do the work.
    bool allows() const { return m_allowed; }
    /// What the last frame took to make, and whether it did the work.
    void record(float seconds, bool workDone);

private:
    float m_budget = 0.0f;
    bool m_allowed = true;
    bool m_windowWorked = false;
    std::vector<float> m_window;
    float m_withWork = 0.0f; // median frame with the work, when it was held back
    float m_cost = -1.0f;    // what the work costs a frame, once measured (negative: not yet)
};

} // namespace hh
