/*
 * Turns a clip into stereo buffers by stepping a fractional position through its samples and
 * blending neighbours. begin() prepares the voice and set() leaves new targets in atomics.
 * renderStereo() reads those once per buffer, so a change made during one waits for the next.
 */
#include "platform/audio/voice_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hh {

void VoiceRender::begin(const std::int16_t* samples, size_t count, double rateRatio, float gain, float pitch,
                        bool loop) {
    m_samples = samples;
    m_count = count;
    m_ratio = rateRatio;
    // Starting at the target gain leaves the first buffer without a ramp unless set() or fadeOut()
    // comes first.
    m_gain = gain;
    set(gain, pitch, loop);
    m_done = count == 0;
}

void VoiceRender::set(float gain, float pitch, bool loop) {
    m_targetGain = gain;
    m_pitch = pitch;
    m_loop = loop;
}

void VoiceRender::renderStereo(std::int16_t* out, size_t frames) {
    if (m_done || frames == 0) {
        std::memset(out, 0, frames * 2 * sizeof(std::int16_t));
        return;
    }
    const bool fading = m_fading;
    const float target = fading ? 0.0f : m_targetGain.load();
    const double step = m_ratio * static_cast<double>(m_pitch.load());
    const bool loop = m_loop;
    const double count = static_cast<double>(m_count);
    // From gain 1.0 to 0.5 over 1000 frames, each frame adds -0.0005.
    const float dg = (target - m_gain) / static_cast<float>(frames);
    float g = m_gain;
    bool ended = false;
    for (size_t i = 0; i < frames; ++i) {
        float s = 0.0f;
        if (!ended) {
            const size_t i0 = static_cast<size_t>(m_position);
            const float frac = static_cast<float>(m_position - static_cast<double>(i0));
            const float a = m_samples[i0];
            const float b = i0 + 1 < m_count ? m_samples[i0 + 1] : (loop ? m_samples[0] : 0.0f);
            s = a + (b - a) * frac;
            m_position += step;
            if (m_position >= count) {
                // The remainder keeps the overshoot: position 100.5 in a 100-sample clip resumes
                // at 0.5.
                if (loop)
                    m_position = std::fmod(m_position, count);
                else
                    ended = true;
            }
        }
        g += dg;
        const float v = std::clamp(s * g, -32768.0f, 32767.0f);
        out[2 * i] = out[2 * i + 1] = static_cast<std::int16_t>(std::lrint(v));
    }
    m_gain = target;
    // A fade needs just one buffer, as its ramp has reached zero here.
    if (ended || fading) m_done = true;
}

} // namespace hh
