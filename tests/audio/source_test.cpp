// Sources as the player hears them: playing, looping, stopping, one-shots over the source's own sound,
// the listener volume, distance and what the silent back end wrote down.
#include "audio_test_scene.h"

namespace hh::test {
namespace {

// Runs AudioSource through play, loop, pause, stop and one-shots on an engine stepped frame by
// frame, then reads the results from `heard`. Its voices() hold what sounds now and shrink as
// sounds end, while played() logs each start and keeps it afterwards. Starts and stops show there
// at once, but gain, clip time and the natural end of a clip follow as frames run, so the tests
// change a setting, step, then read. A second fixture halts game time and checks which voices hold
// their place.
class SourceTest : public AudioTest {};

TEST_F(SourceTest, AClipPlaysForItsLengthAndALoopKeepsGoing) {
    AudioSource& horn = source("hornSound", &clip("Beep", 0.5));
    horn.play();
    EXPECT_TRUE(horn.isPlaying());
    runSeconds(0.25);
    EXPECT_NEAR(horn.time(), 0.25f - kFrame, 1e-3f) << "time starts on the frame after play";
    // 0.25 s and 0.3 s, less the uncounted first frame, is past the clip's 0.5 s: the source stops
    // by itself, its time returns to 0 and its voice goes.
    runSeconds(0.3);
    EXPECT_FALSE(horn.isPlaying());
    EXPECT_EQ(horn.time(), 0.0f);
    EXPECT_TRUE(heard.voices().empty());

    AudioSource& tick = source("indicatorSound", &clip("Tick", 0.5));
    tick.loop = true;
    tick.play();
    runSeconds(1.2);
    EXPECT_TRUE(tick.isPlaying());
    EXPECT_LT(tick.time(), 0.5f);
    // Clip time wraps at the end of each pass: 1.2 s is two passes of 0.5 s and about 0.2 s of a
    // third, less the first frame.
    EXPECT_NEAR(tick.time(), std::fmod(1.2f - kFrame, 0.5f), 1e-3f);
    // Switching the loop off lets the current pass finish.
    tick.loop = false;
    // About 0.3 s of the pass is left, so 0.5 s is enough to reach its end.
    runSeconds(0.5);
    EXPECT_FALSE(tick.isPlaying());
}

TEST_F(SourceTest, PitchChangesHowFastTheClipPlays) {
    AudioSource& hum = source("engine", &clip("Hum", 1.0));
    hum.pitch = 2.0f;
    hum.play();
    // At pitch 2 the 1 s clip lasts 0.5 s, so the checks at 0.45 s and 0.55 s fall either side of
    // its end.
    runSeconds(0.45);
    EXPECT_TRUE(hum.isPlaying());
    runSeconds(0.1);
    EXPECT_FALSE(hum.isPlaying());
    ASSERT_EQ(heard.played().size(), 1u);
}

TEST_F(SourceTest, StopPauseAndPlayAgain) {
    AudioSource& music = source("bgMusic", &clip("Music", 4.0));
    music.loop = true;
    music.play();
    runSeconds(1.0);
    music.pause();
    EXPECT_FALSE(music.isPlaying());
    // A paused voice stays in the list with its flag set, although isPlaying() is already false;
    // stop, further down, takes it out.
    ASSERT_EQ(heard.voices().size(), 1u);
    EXPECT_TRUE(heard.voices()[0].paused);
    const float at = music.time();
    runSeconds(1.0);
    EXPECT_EQ(music.time(), at) << "paused time stands still";
    music.unPause();
    EXPECT_TRUE(music.isPlaying());
    music.stop();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(heard.voices().empty());
    // Play restarts from the beginning, replacing the sound it was playing.
    music.play();
    runSeconds(0.5);
    music.play();
    EXPECT_EQ(heard.voices().size(), 1u);
    EXPECT_EQ(music.time(), 0.0f);
    // One entry for each play(): the first, the one after stop and the restart. unPause() carries
    // on the old voice and logs nothing.
    EXPECT_EQ(heard.played().size(), 3u);
}

TEST_F(SourceTest, OneShotsOverlapEachOtherAndTheSourcesOwnSound) {
    AudioClip& click = gameClip(GameClips::kButtonClick);
    AudioSource& menu = source("MenuController", &clip("Music", 10.0));
    menu.volume = 0.5f;
    menu.loop = true;
    menu.play();
    menu.playOneShot(click);
    menu.playOneShot(click, 0.5f);
    EXPECT_EQ(heard.voices().size(), 3u);
    runSeconds(click.length() + 0.05);
    // The clicks have ended; the music plays on.
    ASSERT_EQ(heard.voices().size(), 1u);
    EXPECT_EQ(heard.voices()[0].record.clip, "Music");
    // A fresh click, so that stop() has both the music and a running one-shot to end.
    menu.playOneShot(click);
    menu.stop();
    EXPECT_TRUE(heard.voices().empty()) << "stop silences one-shots too";

    const auto& log = heard.played();
    // Starts are logged in order: the music, the two overlapping clicks, then the last click. The
    // size must hold before the entries are indexed.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_FALSE(log[0].oneShot);
    EXPECT_TRUE(log[0].loop);
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(log[i].clip, GameClips::kButtonClick);
        EXPECT_TRUE(log[i].oneShot);
        // A one-shot runs once even though its source has loop set.
        EXPECT_FALSE(log[i].loop);
    }
    // The logged volume is the source's times the one-shot's own: 0.5 * 1 = 0.5 here and 0.5 * 0.5
    // = 0.25 for the next.
    EXPECT_FLOAT_EQ(log[1].volume, 0.5f);
    EXPECT_FLOAT_EQ(log[2].volume, 0.25f);
}

TEST_F(SourceTest, TheSilentBackEndRecordsWhatWasPlayedWhoPlayedItAndWhen) {
    AudioClip& chime = gameClip(GameClips::kCheckpointChime);
    AudioSource& instructions = source("instructions");
    AudioSource& bg = source("bgMusic", &clip("Music", 16.0));
    bg.loop = true;
    bg.volume = 0.8f;
    bg.play();
    runSeconds(2.0);
    // This source has no clip of its own; a one-shot brings the clip with it.
    instructions.playOneShot(chime);
    ASSERT_EQ(heard.played().size(), 2u);
    const AudioPlayRecord& music = heard.played()[0];
    const AudioPlayRecord& cp = heard.played()[1];
    EXPECT_EQ(music.clip, "Music");
    EXPECT_EQ(music.object, "bgMusic");
    EXPECT_FLOAT_EQ(music.volume, 0.8f);
    EXPECT_TRUE(music.loop);
    EXPECT_EQ(music.time, 0.0);
    EXPECT_EQ(cp.clip, GameClips::kCheckpointChime);
    EXPECT_EQ(cp.object, "instructions");
    EXPECT_TRUE(cp.oneShot);
    // The record holds the engine's time at the moment of the call, so the 2 s run before the
    // chime shows here.
    EXPECT_NEAR(cp.time, 2.0, 1e-6);
}

TEST_F(SourceTest, TheListenerVolumeAndMuteApplyToEverySoundWhileTimeGoesOn) {
    AudioSource& a = source("a", &clip("Long", 10.0));
    AudioSource& b = source("b", &clip("Long", 10.0));
    a.volume = 0.6f;
    a.play();
    b.play();
    b.playOneShot(gameClip(GameClips::kHorn), 0.5f);
    audio.setListenerVolume(0.0f); // sound switched off in the settings
    runFrames(1);
    for (const auto& v : heard.voices())
        EXPECT_EQ(v.gain, 0.0f) << v.record.clip;
    // A gain of 0 does not end a voice; the source still counts as playing.
    EXPECT_TRUE(a.isPlaying());
    audio.setListenerVolume(0.5f);
    a.mute = true;
    runFrames(1);
    std::vector<float> gains;
    for (const auto& v : heard.voices())
        gains.push_back(v.gain);
    // Voices are listed in starting order: a is muted, b is 1 * 0.5, and b's one-shot is 0.5 *
    // 0.5.
    EXPECT_EQ(gains, (std::vector<float>{0.0f, 0.5f, 0.25f}));
    audio.setListenerVolume(7.0f);
    // A listener volume above 1 is held to 1.
    EXPECT_EQ(audio.listenerVolume(), 1.0f);
    EXPECT_GT(a.time(), 0.0f) << "a muted source keeps playing";
}

TEST_F(SourceTest, ThreeDSoundsFadeWithDistanceFromTheListener) {
    SceneObject& cam = scene().createObject("MainCamera");
    cam.addComponent<AudioListener>();
    AudioSource& horn = source("hornSound", &clip("Long", 10.0), Vec3{0.0f, 0.0f, 10.0f});
    horn.minDistance = 5.0f;
    horn.maxDistance = 40.0f;
    struct Case {
        float blend, distance, gain;
    };
    // At full blend the gain is minDistance over distance, with distance held between 5 and 40 m:
    // 5/20 = 0.25, and 100 m counts as 40 m, 5/40 = 0.125. A partial blend mixes that with 1: 0.5
    // * 1 + 0.5 * 0.5 = 0.75.
    const Case cases[] = {
        {1.0f, 3.0f, 1.0f},                           // inside minDistance
        {1.0f, 10.0f, 0.5f},                          // twice minDistance: half
        {1.0f, 20.0f, 0.25f}, {1.0f, 100.0f, 0.125f}, // past maxDistance: as loud as at maxDistance
        {0.0f, 100.0f, 1.0f},                         // 2-D: distance does not matter
        {0.5f, 10.0f, 0.75f},                         // half blended
    };
    // Started once only: the same voice must pick up each new blend and distance while it sounds.
    horn.play();
    for (const Case& k : cases) {
        horn.spatialBlend = k.blend;
        cam.transform().setPosition(Vec3{0.0f, 0.0f, 10.0f - k.distance});
        runFrames(1);
        ASSERT_EQ(heard.voices().size(), 1u);
        EXPECT_NEAR(heard.voices()[0].gain, k.gain, 1e-4f) << "blend " << k.blend << " at " << k.distance << " m";
    }
    // Without a listener, nothing fades.
    cam.setActive(false);
    runFrames(1);
    // The last case left the gain at 0.75, so 1 shows that distance no longer counts.
    EXPECT_NEAR(heard.voices()[0].gain, 1.0f, 1e-4f);
}

TEST_F(SourceTest, DisabledInactiveOrDestroyedSourcesFallSilentAndPlayOnAwakePlaysWhenEnabled) {
    AudioClip& beep = clip("Beep", 10.0);
    AudioSource& disabled = source("disabled", &beep);
    AudioSource& inactive = source("inactive", &beep);
    AudioSource& destroyed = source("destroyed", &beep);
    // Looping 10 s clips cannot run out within the one frame below, so silence there comes from
    // the disabling, deactivating or destroying.
    for (AudioSource* s : {&disabled, &inactive, &destroyed}) {
        s->loop = true;
        s->play();
        s->playOneShot(beep);
    }
    EXPECT_EQ(heard.voices().size(), 6u);
    disabled.setEnabled(false);
    inactive.sceneObject().setActive(false);
    engine->destroy(destroyed.sceneObject());
    runFrames(1);
    EXPECT_TRUE(heard.voices().empty());
    disabled.play();
    disabled.playOneShot(beep);
    EXPECT_EQ(heard.played().size(), 6u) << "a disabled source does not play";

    // A source that plays on awake starts whenever it comes alive.
    AudioSource& ambience = scene().createObject("ambience").addComponent<AudioSource>();
    EXPECT_FALSE(ambience.isPlaying()) << "no clip yet";
    ambience.clip = &beep;
    // The clip was missing when the component was added, so the object is switched off and on to
    // make it come alive again, now with something to play.
    ambience.sceneObject().setActive(false);
    ambience.sceneObject().setActive(true);
    EXPECT_TRUE(ambience.isPlaying());
    EXPECT_EQ(heard.played().back().object, "ambience");
}

} // namespace
} // namespace hh::test

namespace hh::test {
namespace {

class TimeScaleSourceTest : public AudioTest {};

/// Sounds of every kind while game time stands still: each holds where it was, unless its source
/// ignores the time scale, and goes on when time runs again.
TEST_F(TimeScaleSourceTest, SoundsHoldWhileGameTimeStandsStillUnlessTheirSourceIgnoresIt) {
    struct Case {
        const char* name;
        bool loop;
        bool oneShot;
        bool startedWhileStill;
        bool ignoreTimeScale;
    };
    const Case cases[] = {
        {"looping horn", true, false, false, false},
        {"short chime", false, false, false, false},
        {"one-shot over a source", false, true, false, false},
        {"loop started while time stands still", true, false, true, false},
        {"music under the pause screen", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->time().setTimeScale(1.0f);
        AudioSource& s = source(c.name, &clip(std::string("Clip ") + c.name, 2.0));
        s.loop = c.loop;
        s.ignoreTimeScale = c.ignoreTimeScale;
        // Starts the case's sound; the one-shot uses the source's own clip, so s.clip must be set.
        const auto start = [&] {
            if (c.oneShot) s.playOneShot(*s.clip);
            else s.play();
        };
        if (!c.startedWhileStill) {
            start();
            runSeconds(0.5);
        }
        engine->time().setTimeScale(0.0f);
        if (c.startedWhileStill) start();
        // The voice takes up the halted time scale when a frame runs, so its position is read only
        // after one.
        runFrames(1);
        const float at = s.time();
        ASSERT_EQ(heard.voices().size(), 1u);
        EXPECT_EQ(heard.voices()[0].paused, !c.ignoreTimeScale);
        runSeconds(3.0); // longer than the clip
        ASSERT_EQ(heard.voices().size(), 1u) << "still there after more real time than the clip lasts";
        // Unlike pause(), a halted time scale leaves isPlaying() true. In the one-shot case play()
        // was never called, so a running one-shot counts too.
        EXPECT_TRUE(s.isPlaying());
        if (!c.ignoreTimeScale && !c.oneShot) {
            EXPECT_EQ(s.time(), at) << "held where it was";
        }
        if (c.ignoreTimeScale) {
            // 3 s is one and a half passes of the 2 s loop, which leaves the position about 1 s
            // away from `at`; a whole number of passes would bring it back to the same place.
            EXPECT_NE(s.time(), at) << "plays on";
        }
        engine->time().setTimeScale(1.0f);
        runFrames(1);
        EXPECT_FALSE(heard.voices()[0].paused) << "goes on when time runs again";
        // The next case expects exactly one voice, so this one has to be gone first.
        s.stop();
        heard.clearPlayed();
    }
}

} // namespace
} // namespace hh::test
