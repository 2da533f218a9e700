// AudioClip: a sound as mono 16-bit samples (22 050 or 44 100 per second), shared as a data asset so
// every source that names it plays the same samples. Samples must not change while the clip plays.
#pragma once

#include "platform/core/assets.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace hh {

class AudioClip : public DataAsset {
public:
    AudioClip() = default;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// Samples per second.
    int frequency = 22050;

    std::span<const std::int16_t> samples() const { return m_samples; }
    /// Samples made for this clip; the clip keeps them.
    void setSamples(std::vector<std::int16_t> samples) {
        m_own = std::move(samples);
        m_samples = m_own;
    }
    /// Samples that outlast every clip (the game's own sounds, built into the program): played where
    /// they lie, never copied.
    void shareSamples(std::span<const std::int16_t> samples) {
        m_own = {};
        m_samples = samples;
    }

    /// Seconds.
    float length() const {
        return frequency > 0 ? static_cast<float>(m_samples.size()) / static_cast<float>(frequency) : 0.0f;
    }

private:
    std::vector<std::int16_t> m_own;
    std::span<const std::int16_t> m_samples;
};

} // namespace hh
