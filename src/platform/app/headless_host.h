// Runs the engine with no window, GPU or sound: fixed frames of 1/60 s (physics steps of 0.02 s), as
// fast as the CPU allows, until a game-time limit, a stop condition or a quit request.
#pragma once

#include "platform/app/frame_limits.h"

#include <cstdint>
#include <functional>
#include <limits>

namespace hh {

class Engine;

struct HeadlessRun {
    std::uint64_t frames = 0;
    double gameSeconds = 0.0; // scaled game time that passed
    double realSeconds = 0.0; // simulated real (unscaled) time that passed
    bool stoppedEarly = false;
};

class HeadlessHost {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    explicit HeadlessHost(Engine& engine) : m_engine(engine) {}
    /// Frames of `frameSeconds` of simulated real time instead; one longer than `maxFrameSeconds`
    /// counts as that much, as in the window, so physics steps per frame stay bounded.
    HeadlessHost(Engine& engine, float frameSeconds, float maxFrameSeconds = kMaxFrameSeconds)
        : m_engine(engine), m_frameSeconds(frameSeconds), m_maxFrameSeconds(maxFrameSeconds) {}
    /// Runs frames until `gameSeconds` of game time have passed, or `realSeconds` of simulated real
    /// time (a paused game has no game time), or until `stop` (checked after every frame) returns true
    /// or the game asks to quit.
    HeadlessRun run(double gameSeconds, double realSeconds = std::numeric_limits<double>::infinity(),
                    const std::function<bool()>& stop = {});

private:
    Engine& m_engine;
    float m_frameSeconds = kFrameSeconds;
    float m_maxFrameSeconds = kMaxFrameSeconds;
};

} // namespace hh
