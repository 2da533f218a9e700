// The SDL2_mixer back end: it opens on SDL's dummy driver as in CI, what it renders through the disk
// driver is the clip at its pitch, and a device that cannot open leaves the game running silent.
#include "audio_test_scene.h"
#include "platform/audio/mixer_audio_backend.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace hh::test {
namespace {

/// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. Setting
    // one name twice stores two entries.
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // Goes backwards so that the oldest value wins. If a variable held X and was set to A and
        // then B, the entries are X and A; undoing them in reverse puts back A, then X.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

/// Lets the audio thread catch up: polls until the back end has let every voice go (or gives up).
bool waitUntilQuiet(MixerAudioBackend& mixer) {
    // A steady clock keeps the 20-second limit unaffected by changes to the system time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mixer.activeVoices() > 0 && std::chrono::steady_clock::now() < giveUp) {
        // No engine frames run during this wait, so the back end has to be given its end of frame
        // by hand to let finished voices go.
        mixer.endFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return mixer.activeVoices() == 0;
}

class MixerTest : public EngineTest {};

TEST_F(MixerTest, OpensOnTheDummyDriverAndPlaysLikeTheSilentOne) {
    ScopedEnv env;
    // Must come before openDevice, because SDL chooses its driver when audio is opened.
    env.set("SDL_AUDIODRIVER", "dummy");
    auto& audio = engine->addSystem<AudioSystem>(*engine, AudioSystem::openDevice(engine->log()));
    ASSERT_STREQ(audio.backend().name(), "SDL2_mixer");
    EXPECT_TRUE(log.contains("'dummy' driver"));
    // The cast is unchecked and relies on the name assertion above, which leaves the test if
    // another back end was opened.
    auto& mixer = static_cast<MixerAudioBackend&>(audio.backend());

    Scene& s = loadScene(0, [](Scene&) {});
    AudioSource& hum = s.createObject("engineSound").addComponent<AudioSource>();
    hum.clip = gameClip(engine->assets(), GameClips::kEngineHum);
    hum.loop = true;
    hum.play();
    hum.playOneShot(*gameClip(engine->assets(), GameClips::kButtonClick));
    // The loop and the one-shot sound together on one source, each with its own voice.
    EXPECT_EQ(mixer.activeVoices(), 2);
    for (float revs : {0.8f, 1.2f, 1.9f}) {
        hum.pitch = revs;
        runSeconds(0.2);
    }
    EXPECT_TRUE(hum.isPlaying());
    hum.stop();
    EXPECT_TRUE(waitUntilQuiet(mixer)) << "stopped voices fade out and give their channels back";
}

TEST_F(MixerTest, TheDiskDriverHearsTheClipForItsLengthOverPitch) {
    const auto file = std::filesystem::path(::testing::TempDir()) / "heavyhaul_mixer_test.raw";
    AudioClip& horn = *gameClip(engine->assets(), GameClips::kHorn);
    for (float pitch : {1.0f, 2.0f}) {
        SCOPED_TRACE(pitch);
        // Removes an earlier recording, so that the measurement cannot come from a previous pass
        // or run.
        std::filesystem::remove(file);
        {
            // Declared before the mixer and therefore destroyed after it: the device is closed
            // first, then the variables are restored. The block ends before the file is read, so
            // the recording is complete by then.
            ScopedEnv env;
            env.set("SDL_AUDIODRIVER", "disk");
            env.set("SDL_DISKAUDIOFILE", file.string());
            // A short delay between buffers lets the disk driver write faster than real time.
            env.set("SDL_DISKAUDIODELAY", "1");
            std::string why;
            auto mixer = MixerAudioBackend::open(engine->log(), why);
            ASSERT_TRUE(mixer) << why;
            AudioPlayRequest r;
            r.clip = &horn;
            mixer->start(1, r, 1.0f, pitch);
            // Gives up the voice without cutting it off; the length check below needs the clip to
            // play to its end.
            mixer->finished(1);
            ASSERT_TRUE(waitUntilQuiet(*mixer));
        }
        // 16-bit stereo at 44 100 Hz; the span from the first to the last sound is the horn.
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        // An odd trailing byte would be dropped by the division, and the copy below uses the
        // rounded size.
        std::vector<std::int16_t> pcm(bytes.size() / 2);
        std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
        long first = -1, last = -1;
        int peak = 0;
        // Steps over stereo pairs and looks at the left channel only, so i / 2 is the frame
        // number. Zero samples inside the sound do not end the span, because last moves on at the
        // next non-zero one.
        for (size_t i = 0; i < pcm.size(); i += 2) {
            if (pcm[i] == 0) continue;
            if (first < 0) first = static_cast<long>(i / 2);
            last = static_cast<long>(i / 2);
            peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
        }
        ASSERT_GE(first, 0) << "nothing was heard";
        // Both end frames count, hence the + 1: first 100 and last 44199 give 44100 frames, or 1
        // second.
        const double seconds = static_cast<double>(last - first + 1) / 44100.0;
        // At pitch 2 a 0.8 s clip should span 0.4 s. The tolerance of 0.01 s is 441 frames, which
        // leaves room for near-silent ends that round to zero.
        EXPECT_NEAR(seconds, horn.length() / pitch, 0.01);
        EXPECT_GT(peak, 20000);
    }
    std::filesystem::remove(file);
}

TEST_F(MixerTest, ADeviceThatCannotOpenLeavesTheGameRunningSilent) {
    ScopedEnv env;
    env.set("SDL_AUDIODRIVER", "no_such_driver");
    auto& audio = engine->addSystem<AudioSystem>(*engine, AudioSystem::openDevice(engine->log()));
    EXPECT_EQ(log.count("the game runs silent"), 1);
    ASSERT_NE(audio.nullBackend(), nullptr);
    Scene& s = loadScene(0, [](Scene&) {});
    AudioSource& horn = s.createObject("hornSound").addComponent<AudioSource>();
    horn.clip = gameClip(engine->assets(), GameClips::kHorn);
    horn.play();
    runSeconds(1.0);
    // The horn is shorter than the second just run, so the silent back end must still end a clip
    // on time.
    EXPECT_FALSE(horn.isPlaying());
    // The request is recorded even though nothing can be heard.
    ASSERT_EQ(audio.nullBackend()->played().size(), 1u);
    EXPECT_EQ(log.count("the game runs silent"), 1) << "said once";
}

} // namespace
} // namespace hh::test
