// Frame time, physics step and the global time scale.
#pragma once

#include <cstdint>

namespace hh {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;

    /// Scaled seconds of this frame; inside a physics step, the step length.
    float deltaTime() const { return m_inFixedStep ? kFixedDeltaTime : m_deltaTime; }
    float unscaledDeltaTime() const { return m_unscaledDeltaTime; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    /// Game seconds since the engine started; stands still while the time scale is 0.
    double time() const { return m_time; }
    double unscaledTime() const { return m_unscaledTime; }
    float timeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale < 0.0f ? 0.0f : scale; }
    std::uint64_t frameCount() const { return m_frameCount; }
    std::uint64_t physicsStepCount() const { return m_physicsSteps; }
    bool inFixedStep() const { return m_inFixedStep; }

private:
    friend class Engine;
    float m_deltaTime = 0.0f;
    float m_unscaledDeltaTime = 0.0f;
    double m_time = 0.0;
    double m_unscaledTime = 0.0;
    double m_fixedAccumulator = 0.0;
    float m_timeScale = 1.0f;
    std::uint64_t m_frameCount = 0;
    std::uint64_t m_physicsSteps = 0;
    bool m_inFixedStep = false;
};

} // namespace hh
