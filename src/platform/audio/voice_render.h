// One playing clip as the mixer's audio thread renders it: linear resampling at a pitch that may
// change between buffers, looping, and gain ramped across each buffer. Settings come from the main
// thread through atomics; the play position belongs to the audio thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace hh {

class VoiceRender {
public:
    /// `rateRatio` is the clip's sample rate over the output's. Call before the audio thread sees it.
    void begin(const std::int16_t* samples, size_t count, double rateRatio, float gain, float pitch, bool loop);

    // Main thread.
    void set(float gain, float pitch, bool loop);
    /// Fades to silence within the next buffer, then reports done.
    void fadeOut() { m_fading = true; }
    /// Plays on to the end of the clip, then reports done.
    void endAtClipEnd() { m_loop = false; }
    bool done() const { return m_done; }

    /// Audio thread: writes `frames` stereo frames of 16-bit samples (left and right the same).
    void renderStereo(std::int16_t* out, size_t frames);

private:
    const std::int16_t* m_samples = nullptr;
    size_t m_count = 0;
    double m_ratio = 1.0;
    std::atomic<float> m_targetGain{1.0f};
    std::atomic<float> m_pitch{1.0f};
    std::atomic<bool> m_loop{false};
    std::atomic<bool> m_fading{false};
    std::atomic<bool> m_done{false};
    double m_position = 0.0; // in clip samples
    float m_gain = 1.0f;     // reached at the end of the last buffer
};

} // namespace hh
