// What the mixer's audio thread writes for one voice: the clip resampled to the output rate at the
// voice's pitch, looped or ended, with its loudness ramped rather than jumping.
#include "platform/audio/voice_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace hh::test {
namespace {

// Feeds VoiceRender small made-up clips and checks the stereo frames it writes. begin() takes the
// samples, the clip-to-output rate ratio, loudness, pitch and the loop flag; here the ratio is
// 0.5, so a clip sample lasts two output frames at pitch 1. After that a voice is pulled one
// buffer at a time until done(). What follows its end is written as zeros, so counting non-zero
// frames measures how long it sounded.
constexpr double kClipRate = 22050.0, kOutRate = 44100.0;

// Values run from 1000 to 1999 and wrap, so they are never 0 and a zero in the output can only be
// silence.
std::vector<std::int16_t> ramp(size_t n) {
    std::vector<std::int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(1000 + i % 1000);
    return s;
}

/// Renders in device-sized buffers until the voice is done (or `maxFrames`); returns the left channel.
std::vector<std::int16_t> renderAll(VoiceRender& v, size_t maxFrames, size_t buffer = 512) {
    std::vector<std::int16_t> left, stereo(buffer * 2);
    // done() and the limit are checked between buffers only, so the result is a whole number of
    // buffers and can pass maxFrames: 44100 gives 87 * 512 = 44544.
    while (!v.done() && left.size() < maxFrames) {
        v.renderStereo(stereo.data(), buffer);
        for (size_t i = 0; i < buffer; ++i) {
            EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
            left.push_back(stereo[2 * i]);
        }
    }
    return left;
}

size_t soundingFrames(const std::vector<std::int16_t>& s) {
    size_t n = 0;
    for (auto v : s)
        n += v != 0;
    return n;
}

TEST(VoiceRenderTest, PitchSetsHowLongAClipSoundsAtTheOutputRate) {
    const auto clip = ramp(22050); // one second
    for (float pitch : {0.5f, 1.0f, 2.0f}) {
        VoiceRender v;
        v.begin(clip.data(), clip.size(), kClipRate / kOutRate, 1.0f, pitch, false);
        const auto out = renderAll(v, 1'000'000);
        EXPECT_TRUE(v.done());
        // One second of clip gives 88200, 44100 and 22050 frames at the three pitches; the 2
        // frames of slack cover the edge of the clip.
        EXPECT_NEAR(static_cast<double>(soundingFrames(out)), kOutRate / pitch, 2.0) << "pitch " << pitch;
    }
}

TEST(VoiceRenderTest, ResamplingPassesThroughAndInterpolatesBetweenSamples) {
    const std::vector<std::int16_t> clip{0, 100, 200, 300};
    VoiceRender v;
    v.begin(clip.data(), clip.size(), 0.5, 1.0f, 1.0f, false);
    std::vector<std::int16_t> out(8 * 2);
    v.renderStereo(out.data(), 8);
    // At half a sample per frame every second value is a midpoint. Past the last sample the clip
    // counts as 0, so the final frame is halfway from 300 to 0.
    const std::int16_t expected[8] = {0, 50, 100, 150, 200, 250, 300, 150};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_TRUE(v.done());
}

TEST(VoiceRenderTest, ALoopRunsUntilToldToEndThenFinishesItsPass) {
    const auto clip = ramp(2205); // 0.1 s
    VoiceRender v;
    v.begin(clip.data(), clip.size(), kClipRate / kOutRate, 1.0f, 1.0f, true);
    const auto looping = renderAll(v, 44100);
    EXPECT_FALSE(v.done());
    EXPECT_EQ(soundingFrames(looping), looping.size()) << "no gaps at the seam";
    v.endAtClipEnd();
    const auto tail = renderAll(v, 44100);
    EXPECT_TRUE(v.done());
    // A pass is 2205 / 0.5 = 4410 frames, so what is left of the current one cannot be longer.
    EXPECT_LE(soundingFrames(tail), 4410u + 1u);
}

TEST(VoiceRenderTest, LoudnessChangesAreRampedAndAFadeOutEndsTheVoice) {
    // A constant clip, so a change in the output comes from the loudness alone.
    const std::vector<std::int16_t> clip(22050, 10000);
    VoiceRender v;
    v.begin(clip.data(), clip.size(), kClipRate / kOutRate, 1.0f, 1.0f, true);
    std::vector<std::int16_t> out(256 * 2);
    v.renderStereo(out.data(), 256);
    EXPECT_EQ(out[0], 10000);
    v.set(0.5f, 1.0f, true);
    v.renderStereo(out.data(), 256);
    int biggestJump = 0;
    for (int i = 1; i < 256; ++i)
        biggestJump = std::max(biggestJump, std::abs(out[2 * i] - out[2 * i - 2]));
    // Going from 10000 to 5000 evenly over the buffer is about 20 a frame; a jump would show as
    // 5000.
    EXPECT_LT(biggestJump, 100) << "no step from full to half loudness";
    EXPECT_EQ(out[2 * 255], 5000);
    v.fadeOut();
    // fadeOut() only begins the fade; the voice is done once the fade has been rendered.
    EXPECT_FALSE(v.done());
    v.renderStereo(out.data(), 256);
    EXPECT_EQ(out[2 * 255], 0);
    EXPECT_TRUE(v.done());
    // The buffer still holds the fade, so zeros afterwards show that a finished voice overwrites
    // it with silence.
    v.renderStereo(out.data(), 256);
    EXPECT_EQ(soundingFrames(std::vector<std::int16_t>(out.begin(), out.end())), 0u);
}

} // namespace
} // namespace hh::test
