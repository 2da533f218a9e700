#include "platform/audio/clip_synth.h"

#include "platform/audio/game_clips.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace hh {

namespace {

constexpr int kRate = GameClips::kRate;
constexpr double kTau = 6.283185307179586;

/// Loudness over a note: a linear attack, an exponential decay (0 holds), a linear release at the end.
struct Envelope {
    double attack = 0.01;
    double decay = 0.0;
    double release = 0.05;
};

/// Steps an envelope sample by sample without calling exp() for each one.
class EnvelopeWalk {
public:
    EnvelopeWalk(const Envelope& e, long samples)
        : m_attackStep(e.attack > 0.0 ? 1.0 / (e.attack * kRate) : 1.0), m_releaseStart(samples - e.release * kRate),
          m_releaseStep(e.release > 0.0 ? 1.0 / (e.release * kRate) : 1.0), m_decayStep(std::exp(-e.decay / kRate)) {}
    double next() {
        double a = std::min(1.0, m_i * m_attackStep) * m_decay;
        if (m_i > m_releaseStart) a *= std::max(0.0, 1.0 - (m_i - m_releaseStart) * m_releaseStep);
        m_decay *= m_decayStep;
        m_i += 1.0;
        return a;
    }

private:
    double m_attackStep, m_releaseStart, m_releaseStep, m_decayStep;
    double m_decay = 1.0;
    double m_i = 0.0;
};

/// A mono float buffer. A looping buffer wraps notes that run past its end round to its start, so the
/// seam is as smooth as the rest of the sound.
class Synth {
public:
    Synth(double seconds, bool loops)
        : m_samples(static_cast<size_t>(std::lround(seconds * kRate)), 0.0f), m_loops(loops) {}

    /// A note of `freq` Hz with harmonics (relative amplitudes of 1x, 2x, 3x ... the frequency) and an
    /// optional vibrato (rate in Hz, depth as a fraction of the frequency).
    void tone(double start, double duration, double freq, double amp, Envelope env,
              std::initializer_list<double> harmonics, double vibratoHz = 0.0, double vibratoDepth = 0.0) {
        const long first = std::lround(start * kRate);
        const long n = std::lround(duration * kRate);
        EnvelopeWalk walk(env, n);
        // The fundamental as a unit complex number turned a little every sample; the harmonics are its
        // powers. Only a vibrato needs trigonometry per sample.
        double re = 1.0, im = 0.0;
        double stepRe = std::cos(kTau * freq / kRate), stepIm = std::sin(kTau * freq / kRate);
        for (long i = 0; i < n; ++i) {
            if (vibratoDepth > 0.0) {
                const double f =
                    freq * (1.0 + vibratoDepth * std::sin(kTau * vibratoHz * static_cast<double>(i) / kRate));
                stepRe = std::cos(kTau * f / kRate);
                stepIm = std::sin(kTau * f / kRate);
            }
            const double r = re * stepRe - im * stepIm;
            im = re * stepIm + im * stepRe;
            re = r;
            if ((i & 1023) == 0) {
                const double m = std::sqrt(re * re + im * im);
                re /= m;
                im /= m;
            }
            double v = 0.0, hr = 1.0, hi = 0.0;
            for (double h : harmonics) {
                const double t = hr * re - hi * im;
                hi = hr * im + hi * re;
                hr = t;
                v += h * hi;
            }
            mix(first + i, amp * walk.next() * v);
        }
    }

    /// Noise through a one-pole low-pass (`smooth` 0 is white, near 1 dull); `highPass` keeps only what
    /// the low-pass removes, for hiss.
    void noise(double start, double duration, double amp, Envelope env, double smooth, bool highPass) {
        const long first = std::lround(start * kRate);
        const long n = std::lround(duration * kRate);
        EnvelopeWalk walk(env, n);
        double low = 0.0;
        for (long i = 0; i < n; ++i) {
            const double white = nextRandom();
            low = low * smooth + white * (1.0 - smooth);
            const double v = highPass ? white - low : low;
            mix(first + i, amp * walk.next() * v);
        }
    }

    double nextRandom() {
        // xorshift32: the same sounds on every run.
        m_rng ^= m_rng << 13;
        m_rng ^= m_rng >> 17;
        m_rng ^= m_rng << 5;
        return static_cast<double>(m_rng) / 2147483648.0 - 1.0;
    }

    /// The samples, scaled so its loudest sample reaches `peak` of full scale.
    std::vector<std::int16_t> pcm(double peak) const {
        float loudest = 0.0f;
        for (float s : m_samples)
            loudest = std::max(loudest, std::abs(s));
        const double scale = loudest > 0.0f ? peak * 32767.0 / loudest : 0.0;
        std::vector<std::int16_t> out(m_samples.size());
        for (size_t i = 0; i < m_samples.size(); ++i)
            out[i] = static_cast<std::int16_t>(std::lround(std::clamp(m_samples[i] * scale, -32768.0, 32767.0)));
        return out;
    }

    /// Adds `v` to sample `i`.
    void mix(long i, double v) {
        const long n = static_cast<long>(m_samples.size());
        if (m_loops) i = ((i % n) + n) % n;
        if (i >= 0 && i < n) m_samples[static_cast<size_t>(i)] += static_cast<float>(v);
    }

private:
    std::vector<float> m_samples;
    bool m_loops;
    std::uint32_t m_rng = 0x9E3779B9u;
};

/// Equal-tempered pitch: semitones from A4 (440 Hz).
double note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }
// A few named pitches, as semitones from A4.
constexpr int C3 = -21, E3 = -17, F3 = -16, G3 = -14, A3 = -12, B3 = -10, C4 = -9, D4 = -7, E4 = -5, G4 = -2, B4 = 2,
              C5 = 3, E5 = 7, G5 = 10, C6 = 15, E6 = 19, G6 = 22, B6 = 26;

std::vector<std::int16_t> horn() {
    Synth s(0.8, false);
    const Envelope env{0.03, 0.0, 0.08};
    // Two horns a minor third apart, brassy, with a slight waver.
    for (double f : {311.1, 370.0})
        s.tone(0.0, 0.8, f, 0.5, env, {1.0, 0.6, 0.45, 0.3, 0.2, 0.12, 0.08}, 5.5, 0.003);
    return s.pcm(0.85);
}

std::vector<std::int16_t> indicatorTick() {
    Synth s(0.6, true);
    const Envelope click{0.0005, 180.0, 0.002};
    s.tone(0.0, 0.03, 2600.0, 0.7, click, {1.0, 0.3});
    s.noise(0.0, 0.01, 0.3, click, 0.2, true);
    s.tone(0.3, 0.03, 2000.0, 0.55, click, {1.0, 0.3});
    s.noise(0.3, 0.01, 0.25, click, 0.2, true);
    return s.pcm(0.7);
}

std::vector<std::int16_t> bells(std::initializer_list<int> notes, double spacing, double length,
           double peak) {
    Synth s(length, false);
    double t = 0.0;
    for (int n : notes) {
        s.tone(t, length - t, note(n), 0.5, Envelope{0.004, 4.0, 0.08}, {1.0, 0.35, 0.12, 0.05});
        t += spacing;
    }
    return s.pcm(peak);
}

std::vector<std::int16_t> winJingle() {
    Synth s(2.0, false);
    const Envelope pluck{0.01, 3.0, 0.05};
    double t = 0.0;
    for (int n : {C5, E5, G5, C6}) {
        s.tone(t, 0.4, note(n), 0.45, pluck, {1.0, 0.0, 0.33, 0.0, 0.2});
        t += 0.18;
    }
    for (int n : {C5, E5, G5, C6})
        s.tone(0.8, 1.2, note(n), 0.3, Envelope{0.02, 1.2, 0.4}, {1.0, 0.0, 0.33, 0.0, 0.2});
    return s.pcm(0.85);
}

std::vector<std::int16_t> backgroundMusic() {
    // Four chords of 4 s (Cmaj7, Am7, Fmaj7, G6), a soft pad, a bass on beats one and three and a slow
    // arpeggio; notes ringing past the end wrap to the start, so the loop has no seam.
    Synth s(16.0, true);
    const int chords[4][4] = {{C4, E4, G4, B4}, {A3, C4, E4, G4}, {F3, A3, C4, E4}, {G3, B3, D4, E4}};
    const int roots[4] = {C3, A3 - 12, F3 - 12, G3 - 12};
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int c = 0; c < 4; ++c) {
        const double at = c * 4.0;
        for (int n : chords[c])
            s.tone(at, 4.8, note(n), 0.12, Envelope{1.2, 0.0, 1.4}, {1.0, 0.25});
        for (double beat : {0.0, 2.0})
            s.tone(at + beat, 1.9, note(roots[c]), 0.28, Envelope{0.02, 0.9, 0.3}, {1.0, 0.3, 0.1});
        for (int i = 0; i < 8; ++i)
            s.tone(at + i * 0.5, 1.0, note(chords[c][pattern[i]] + 12), 0.09, Envelope{0.005, 3.5, 0.2},
                   {1.0, 0.4, 0.1});
    }
    return s.pcm(0.6);
}

std::vector<std::int16_t> brakeHiss() {
    Synth s(1.0, false);
    s.noise(0.0, 1.0, 0.8, Envelope{0.008, 2.2, 0.25}, 0.6, true);
    return s.pcm(0.7);
}

std::vector<std::int16_t> reverseBeeper() {
    Synth s(1.0, true);
    s.tone(0.0, 0.5, 1000.0, 0.6, Envelope{0.005, 0.0, 0.005}, {1.0, 0.0, 0.2});
    return s.pcm(0.7);
}

std::vector<std::int16_t> engineHum() {
    // A 60 Hz drone with a 30 Hz firing throb; every partial makes whole cycles in the second, so the
    // loop is seamless.
    Synth s(1.0, true);
    const double partials[] = {1.0, 0.55, 0.4, 0.25, 0.15, 0.1, 0.06};
    for (long i = 0; i < kRate; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        for (int k = 0; k < 7; ++k)
            v += partials[k] * std::sin(kTau * 60.0 * (k + 1) * t);
        s.mix(i, (1.0 + 0.35 * std::sin(kTau * 30.0 * t)) * v);
    }
    return s.pcm(0.6);
}

std::vector<std::int16_t> buttonClick() {
    Synth s(0.06, false);
    s.tone(0.0, 0.06, 1800.0, 0.6, Envelope{0.0005, 90.0, 0.005}, {1.0, 0.2});
    s.noise(0.0, 0.006, 0.3, Envelope{0.0005, 0.0, 0.002}, 0.3, true);
    return s.pcm(0.6);
}

std::vector<std::int16_t> lightsSwitch() {
    Synth s(0.15, false);
    s.tone(0.0, 0.05, 1200.0, 0.6, Envelope{0.0005, 110.0, 0.005}, {1.0, 0.4});
    s.noise(0.0, 0.008, 0.35, Envelope{0.0005, 0.0, 0.003}, 0.4, true);
    s.tone(0.06, 0.08, 850.0, 0.5, Envelope{0.0005, 80.0, 0.005}, {1.0, 0.4});
    return s.pcm(0.6);
}

std::vector<std::int16_t> celebration() {
    Synth s(2.5, false);
    const std::initializer_list<double> brass{1.0, 0.7, 0.5, 0.3, 0.2};
    double t = 0.0;
    for (int n : {G4, C5, E5, G5}) {
        s.tone(t, 0.16, note(n), 0.4, Envelope{0.01, 0.0, 0.04}, brass);
        t += 0.12;
    }
    for (int n : {C5, E5, G5, C6})
        s.tone(0.5, 1.9, note(n), 0.25, Envelope{0.03, 0.6, 0.5}, brass, 5.0, 0.004);
    // Sparkles: short bright crackles scattered over the held chord.
    for (int i = 0; i < 24; ++i) {
        const double at = 0.55 + (s.nextRandom() * 0.5 + 0.5) * 1.7;
        s.noise(at, 0.04, 0.25, Envelope{0.001, 60.0, 0.01}, 0.1, true);
    }
    return s.pcm(0.85);
}

} // namespace

std::vector<std::int16_t> synthesizeGameClip(std::string_view name) {
    using Maker = std::vector<std::int16_t> (*)();
    const std::pair<std::string_view, Maker> makers[] = {
        {GameClips::kHorn, horn},
        {GameClips::kIndicatorTick, indicatorTick},
        {GameClips::kCheckpointChime, [] { return bells({E6, B6}, 0.12, 0.9, 0.7); }},
        {GameClips::kParkingChime, [] { return bells({C6, E6, G6}, 0.15, 1.2, 0.6); }},
        {GameClips::kWinJingle, winJingle},
        {GameClips::kBackgroundMusic, backgroundMusic},
        {GameClips::kBrakeHiss, brakeHiss},
        {GameClips::kReverseBeeper, reverseBeeper},
        {GameClips::kEngineHum, engineHum},
        {GameClips::kButtonClick, buttonClick},
        {GameClips::kLightsSwitch, lightsSwitch},
        {GameClips::kCelebration, celebration},
    };
    for (const auto& [n, make] : makers) {
        if (n == name) return make();
    }
    return {};
}

} // namespace hh
