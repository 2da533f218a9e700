// What a player hears and sees of the level's sounds and short notices: the horn and the indicator
// tick against the pause and the sound setting, the settings a level starts with and the buttons and
// keys that change them, the reverse hint's time on screen.
#include "fixtures/game_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/game_clips.h"
#include "platform/ui/ui_system.h"
#include "vehicle/light_controller.h"

namespace hh::test {
namespace {

// Index of a career level, used by the tests here that need some level to play rather than a
// particular one.
constexpr int kCareer = 6;

class LevelSoundsTest : public GameTest {
protected:
    // Set the preferences before calling this: the level takes its sound and music state from them
    // as it starts.
    GameControllerScript& play(int level = kCareer) {
        GameControllerScript& gc = playLevel(level);
        runUntilPlaying();
        return gc;
    }
    /// The voices sounding now that were started by objects of this name.
    std::vector<NullAudioBackend::Voice> voicesOf(const std::string& object) {
        // The result holds copies, so it does not follow later frames. The tests call this again
        // after every step instead of keeping a result.
        std::vector<NullAudioBackend::Voice> out;
        for (const auto& v : sounds().voices())
            if (v.record.object == object) out.push_back(v);
        return out;
    }
    // Counts child objects of the player vehicle by name, whether or not they are sounding.
    // voicesOf() asks the audio backend instead, so a silent source left on the vehicle shows up
    // here and not there.
    int sourcesOn(GameControllerScript& gc, const std::string& name) {
        int n = 0;
        for (Transform* c : gc.playerRef->transform().children()) n += c->sceneObject().name == name;
        return n;
    }
    // One frame with the key down and one with it up, so that a following call counts as a new
    // press rather than as the key still being held.
    void pressKey(const std::string& key) {
        engine->input().setKey(key, true);
        runFrames(1);
        engine->input().setKey(key, false);
        runFrames(1);
    }
    // The fatal assertion sits in a helper, so a failed tap marks the test as failed and leaves
    // the helper, but the calling test carries on with its next line.
    void tap(const std::string& path) { ASSERT_TRUE(engine->system<UiSystem>().tap(path)) << "cannot press " << path; }
    float listenerVolume() { return engine->system<AudioSystem>().listenerVolume(); }
    // Looks at the whole chain of parents: an icon that is switched on inside a closed dialogue
    // counts as not shown. An unset reference counts as not shown too.
    bool shown(const Ref<SceneObject>& o) const { return o && o->activeInHierarchy(); }
};

TEST_F(LevelSoundsTest, TheHornHoldsUnderThePauseDialogueAndEndsAfterItsClipOnceResumed) {
    prefs->setInt("Sound", 1);
    prefs->setInt("Music", 1);
    GameControllerScript& gc = play();
    // The length is read from the clip itself, so the waits below still fit if the horn sound is
    // exchanged.
    const double clip = gameClip(engine->assets(), GameClips::kHorn)->length();
    gc.playSound(3);
    runSeconds(0.2);
    ASSERT_EQ(voicesOf("hornSound").size(), 1u);
    gc.pauseGame();
    runFrames(1);
    runSeconds(clip * 3); // far longer than the horn lasts
    ASSERT_EQ(voicesOf("hornSound").size(), 1u);
    EXPECT_TRUE(voicesOf("hornSound")[0].paused) << "no horn under the pause dialogue";
    // The music plays from a source on the GameController object, which is why its voice is looked
    // up under that name.
    ASSERT_EQ(voicesOf("GameController").size(), 1u);
    EXPECT_FALSE(voicesOf("GameController")[0].paused) << "the music plays on";
    // Here, 2 is the choice that closes the pause dialogue and lets play go on.
    gc.pauseElements(2);
    runFrames(1);
    ASSERT_EQ(voicesOf("hornSound").size(), 1u);
    EXPECT_FALSE(voicesOf("hornSound")[0].paused) << "goes on after the pause";
    // It sounded 0.2 s before the pause: the rest of its clip, in game time.
    runSeconds(clip - 0.2 - 2.0 * kFrame - 0.05);
    EXPECT_EQ(voicesOf("hornSound").size(), 1u) << "just before its clip is over";
    // The wait above leaves out two frames for those run around the pause and the resume, so it
    // ends about 0.05 s before the clip does. These 0.1 s then reach about 0.05 s past the end.
    runSeconds(0.1);
    EXPECT_TRUE(voicesOf("hornSound").empty()) << "just after";
    // The source object has to leave the vehicle as well; a voice that merely stopped would still
    // leave a child behind.
    EXPECT_EQ(sourcesOn(gc, "hornSound"), 0);
}

TEST_F(LevelSoundsTest, AnIndicatorSwitchedOffWhileTheSoundWasOffLeavesNoTickWhenTheSoundComesBack) {
    prefs->setInt("Sound", 1);
    GameControllerScript& gc = play();
    // The same button switches its indicator on and off again, so every pass ends with no
    // indicator on and the next button starts from there.
    for (void (GameControllerScript::*button)() :
         {&GameControllerScript::leftInd, &GameControllerScript::rightInd, &GameControllerScript::doubleInd}) {
        (gc.*button)();
        runFrames(1);
        ASSERT_EQ(voicesOf("indicatorSound").size(), 1u);
        // This call toggles the setting. The two calls in a pass cancel out, so the next button
        // again starts with the sound on.
        gc.switchSoundStatus(); // off
        (gc.*button)();         // the indicator off
        gc.switchSoundStatus(); // on again
        runFrames(1);
        EXPECT_EQ(gc.lights()->indicatorState(), LightController::IndState::None);
        EXPECT_TRUE(voicesOf("indicatorSound").empty()) << "a tick with no indicator on";
        EXPECT_EQ(sourcesOn(gc, "indicatorSound"), 0);
    }
}

// A second showing must not be cut short by the hiding that the first one scheduled. Shown at 0 s
// and again at 2.5 s, the hint has to stay until 5.5 s; a leftover call from the first showing
// would hide it at 3 s.
TEST_F(LevelSoundsTest, EachShowingOfTheReverseHintLastsItsFullThreeSeconds) {
    GameControllerScript& gc = play();
    struct Case {
        const char* name;
        double secondShowingAfter; // 0: shown once
    };
    for (const Case& c : {Case{"shown once", 0.0}, Case{"shown again 2.5 s later", 2.5}, Case{"shown again 1 s later", 1.0}}) {
        SCOPED_TRACE(c.name);
        gc.TellPlayerToReverse();
        if (c.secondShowingAfter > 0.0) {
            runSeconds(c.secondShowingAfter);
            gc.TellPlayerToReverse();
        }
        // Stops one frame short of the three seconds; the two frames further down then land one
        // frame past them.
        runSeconds(3.0 - kFrame);
        EXPECT_TRUE(shown(gc.reverseIndication)) << "just before its 3 s";
        runSeconds(2.0 * kFrame);
        EXPECT_FALSE(shown(gc.reverseIndication)) << "just after";
        runSeconds(3.0); // no call of an earlier showing is left
    }
}

TEST_F(LevelSoundsTest, ALevelStartsWithTheSavedSettingsOrTheMenusDefaultsAndWritesNone) {
    struct Case {
        const char* name;
        int stored; // -1: no setting saved yet
        bool on;
    };
    for (const Case& c : {Case{"fresh save", -1, true}, Case{"switched off", 0, false}, Case{"switched on", 1, true}}) {
        SCOPED_TRACE(c.name);
        // The preferences outlive a level, so the values of the case before are removed first.
        // Without this the check for a missing key would depend on the order of the cases.
        prefs->deleteKey("Sound");
        prefs->deleteKey("Music");
        if (c.stored >= 0) {
            prefs->setInt("Sound", c.stored);
            prefs->setInt("Music", c.stored);
        }
        GameControllerScript& gc = play();
        EXPECT_EQ(prefs->hasKey("Sound"), c.stored >= 0);
        EXPECT_EQ(prefs->hasKey("Music"), c.stored >= 0);
        if (c.stored >= 0) {
            EXPECT_EQ(prefs->getInt("Sound"), c.stored);
            EXPECT_EQ(prefs->getInt("Music"), c.stored);
        }
        EXPECT_EQ(listenerVolume(), c.on ? 1.0f : 0.0f);
        EXPECT_EQ(gc.bgMusic->isPlaying(), c.on);
        EXPECT_EQ(gc.soundOn->activeSelf(), c.on);
        EXPECT_EQ(gc.soundOff->activeSelf(), !c.on);
        EXPECT_EQ(gc.musicOn->activeSelf(), c.on);
        // Drops the sounds recorded so far, so that the count below covers this one horn call and
        // not that of an earlier case.
        sounds().clearPlayed();
        gc.playSound(3);
        EXPECT_EQ(playedCount(GameClips::kHorn), c.on ? 1 : 0) << "the vehicle's sounds follow the same setting";
    }
}

TEST_F(LevelSoundsTest, TheSoundAndMusicButtonsOfThePauseDialogueSwitchTheirSettingBothWays) {
    prefs->setInt("Sound", 1);
    prefs->setInt("Music", 1);
    GameControllerScript& gc = play();
    struct Case {
        const char* button;
        const char* key;
        // The checks refer to the local gc, so the table must not outlive this test's level.
        std::function<bool()> heard;
        Ref<SceneObject> onIcon;
    };
    const Case cases[] = {
        {"SoundButton", "Sound", [&] { return listenerVolume() == 1.0f; }, gc.soundOn},
        {"MusicButton", "Music", [&] { return gc.bgMusic->isPlaying(); }, gc.musicOn},
    };
    gc.pauseGame();
    runFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const std::string path = std::string("Dialogues/PauseDialogue/Box/") + c.button;
        // Both settings start at 1, so the first tap has to give off and the second on. That also
        // leaves the setting as it was for the next step.
        for (const bool on : {false, true}) {
            tap(path);
            runFrames(1);
            // The fallback of -1 matches neither expected value, so a setting that was not written
            // fails both ways.
            EXPECT_EQ(prefs->getInt(c.key, -1), on ? 1 : 0);
            EXPECT_EQ(c.heard(), on);
            EXPECT_EQ(shown(c.onIcon), on);
        }
    }
    // Sound off in the pause dialogue silences the vehicle once play goes on.
    tap("Dialogues/PauseDialogue/Box/SoundButton");
    gc.pauseElements(2);
    runFrames(1);
    gc.playSound(3);
    EXPECT_EQ(sourcesOn(gc, "hornSound"), 0);
}

TEST_F(LevelSoundsTest, TheHornKeySoundsTheHornOncePerPress) {
    prefs->setInt("Sound", 1);
    GameControllerScript& gc = play();
    engine->input().setKey("H", true);
    // Half a second is many frames with the key down, so a horn started on every frame would show
    // in the count or in the number of sources.
    runSeconds(0.5); // held
    EXPECT_EQ(playedCount(GameClips::kHorn), 1);
    EXPECT_EQ(sourcesOn(gc, "hornSound"), 1);
    engine->input().setKey("H", false);
    // Gives the first horn time to end. A press during the clip would add no second sound and the
    // count would stay at 1.
    runSeconds(1.0);
    pressKey("H");
    EXPECT_EQ(playedCount(GameClips::kHorn), 2) << "a new press after the clip";
}

} // namespace
} // namespace hh::test
