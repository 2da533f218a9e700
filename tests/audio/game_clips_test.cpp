// The game's sounds, as the build rendered them into the program: each exists under its name, lasts about as long as it should, is
// clearly audible, and starts and ends without a click (at its seam, for the looping ones).
#include "audio_test_scene.h"

#include <algorithm>
#include <cstdlib>

namespace hh::test {
namespace {

struct ClipCase {
    std::string_view name;
    float minSeconds, maxSeconds;
};

class GameClipsTest : public EngineTest {};

bool isLoop(std::string_view name) {
    return std::find(GameClips::kLoops.begin(), GameClips::kLoops.end(), name) != GameClips::kLoops.end();
}

TEST_F(GameClipsTest, EveryClipSoundsRightForItsUse) {
    const ClipCase cases[] = {
        {GameClips::kHorn, 0.75f, 0.85f},          {GameClips::kIndicatorTick, 0.3f, 0.8f},
        {GameClips::kCheckpointChime, 0.3f, 1.5f}, {GameClips::kParkingChime, 0.5f, 1.5f},
        {GameClips::kWinJingle, 1.8f, 2.2f},       {GameClips::kBackgroundMusic, 15.5f, 16.5f},
        {GameClips::kBrakeHiss, 0.5f, 1.5f},       {GameClips::kReverseBeeper, 0.5f, 1.5f},
        {GameClips::kEngineHum, 0.5f, 2.0f},       {GameClips::kButtonClick, 0.02f, 0.2f},
        {GameClips::kLightsSwitch, 0.05f, 0.3f},   {GameClips::kCelebration, 1.5f, 3.5f},
    };
    ASSERT_EQ(std::size(cases), GameClips::kAll.size());
    addGameClips(engine->assets());
    for (const ClipCase& k : cases) {
        SCOPED_TRACE(std::string(k.name));
        const AudioClip* c = engine->assets().find<AudioClip>(std::string(k.name));
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->frequency == 22050 || c->frequency == 44100);
        EXPECT_GE(c->length(), k.minSeconds);
        EXPECT_LE(c->length(), k.maxSeconds);

        const auto s = c->samples();
        int peak = 0, biggestStep = 0;
        double energy = 0.0;
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
            energy += static_cast<double>(s[i]) * s[i];
            if (i > 0) biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 1]));
        }
        EXPECT_GT(peak, 32767 / 2) << "clearly audible";
        EXPECT_LT(peak, 32767) << "not clipped";
        EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 300.0) << "not just a blip in silence";
        if (isLoop(k.name)) {
            // Round the seam the step is no bigger than anywhere inside the sound.
            EXPECT_LE(std::abs(s.front() - s.back()), biggestStep);
        } else {
            EXPECT_LT(std::abs(s.front()), peak / 50) << "starts from silence";
            EXPECT_LT(std::abs(s.back()), peak / 50) << "fades out to silence";
        }
    }
}

TEST_F(GameClipsTest, ClipsAreMadeOnceAndSharedByEveryEngine) {
    AudioClip* horn = gameClip(engine->assets(), GameClips::kHorn);
    ASSERT_NE(horn, nullptr);
    EXPECT_EQ(horn->name, GameClips::kHorn);
    EXPECT_EQ(gameClip(engine->assets(), GameClips::kHorn), horn);
    EXPECT_EQ(engine->assets().all<AudioClip>().size(), 1u);
    EXPECT_EQ(gameClip(engine->assets(), "Kazoo"), nullptr);
    // Another engine (another run's, a test's) plays the very same samples: nothing is made again.
    Assets other;
    const AudioClip* again = gameClip(other, GameClips::kHorn);
    ASSERT_NE(again, horn);
    EXPECT_EQ(again->samples().data(), horn->samples().data());
    EXPECT_EQ(again->samples().size(), horn->samples().size());
}

} // namespace
} // namespace hh::test
