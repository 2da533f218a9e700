// The player vehicle's lamps and sounds, worked through the heads-up buttons of the gameplay scene.
#include "fixtures/game_fixture.h"
#include "platform/audio/game_clips.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"
#include "vehicle/engine_sound.h"
#include "vehicle/light_controller.h"

namespace hh::test {
namespace {

using Ind = LightController::IndState;

class LightsTest : public GameTest {
protected:
    void SetUp() override {
        // Set before the level is loaded, because with the sound off the effect sources counted in
        // these tests are not made.
        prefs->setInt("Sound", 1);
        gc = &playLevel(6);
        runUntilPlaying();
        lights = gc->lights();
        // A fatal failure during set-up keeps the test body from running, so the bodies can use
        // this pointer without checking it again.
        ASSERT_NE(lights, nullptr);
    }
    bool on(const Ref<SceneObject>& o) { return o && o->activeSelf(); }
    // True for an empty list, and so is allOff(). Both look at the lamp objects' own switches; an
    // unset lamp counts as off.
    bool allOn(const std::vector<Ref<SceneObject>>& lamps) {
        return std::all_of(lamps.begin(), lamps.end(), [&](const auto& l) { return on(l); });
    }
    bool allOff(const std::vector<Ref<SceneObject>>& lamps) {
        return std::none_of(lamps.begin(), lamps.end(), [&](const auto& l) { return on(l); });
    }
    /// The vehicle's child objects with this name (sound sources come and go as objects).
    int sources(const std::string& name) {
        int n = 0;
        for (Transform* c : lights->transform().children()) n += c->sceneObject().name == name;
        return n;
    }
    GameControllerScript* gc = nullptr;
    LightController* lights = nullptr;
};

// Goes from left to right to both to off without a frame in between, so the state and the images
// have to change within the button call itself. Pressing the button of the mode already on
// switches it off.
TEST_F(LightsTest, IndicatorButtonsSwitchBetweenModesAndOff) {
    gc->leftInd();
    EXPECT_EQ(lights->indicatorState(), Ind::LeftInd);
    EXPECT_TRUE(on(gc->leftIndImage));
    EXPECT_EQ(sources("indicatorSound"), 1);
    gc->rightInd();
    EXPECT_EQ(lights->indicatorState(), Ind::RightInd);
    EXPECT_FALSE(on(gc->leftIndImage)) << "the left image goes at once";
    EXPECT_TRUE(on(gc->rightIndImage));
    EXPECT_EQ(sources("indicatorSound"), 1) << "the tick keeps running";
    gc->doubleInd();
    EXPECT_EQ(lights->indicatorState(), Ind::DoubleInd);
    EXPECT_FALSE(on(gc->rightIndImage));
    EXPECT_TRUE(on(gc->doubleIndImage));
    gc->doubleInd();
    EXPECT_EQ(lights->indicatorState(), Ind::None);
    EXPECT_FALSE(on(gc->doubleIndImage));
    // The images are gone at once, while the sound source is counted after one more frame.
    runFrames(1);
    EXPECT_EQ(sources("indicatorSound"), 0) << "the tick stops";
    EXPECT_TRUE(allOff(lights->leftInd) && allOff(lights->rightInd));
}

TEST_F(LightsTest, HazardLampsBlinkTogetherEveryPointThreeSeconds) {
    gc->doubleInd();
    // The button shows the image with the lamps still off; the next tick lights the lamps, and from
    // then on lamps and image go on and off together, every 0.3 s.
    EXPECT_TRUE(on(gc->doubleIndImage));
    EXPECT_TRUE(allOff(lights->leftInd));
    // Waits for the first lit frame so that counting starts right at a change. The limit of 30
    // frames is half a second, more than one 0.3 s step, and keeps a lamp that stays dark from
    // hanging the test.
    for (int i = 0; i < 30 && !on(lights->leftInd.front()); ++i) runFrames(1);
    ASSERT_TRUE(on(lights->leftInd.front()));
    int changes = 0;
    bool last = on(lights->leftInd.front());
    // Sixty frames are one second. With a change every 0.3 s that gives changes near 0.3, 0.6 and
    // 0.9 s, so three, or four if one more falls inside the window.
    for (int i = 0; i < 60; ++i) {
        runFrames(1);
        const bool now = on(lights->leftInd.front());
        EXPECT_EQ(allOn(lights->leftInd), now);
        EXPECT_EQ(allOn(lights->rightInd), now) << "both sides in step";
        EXPECT_EQ(on(gc->doubleIndImage), now);
        // The comparison adds 1 when the lamp differs from the frame before and 0 otherwise.
        changes += now != last;
        last = now;
    }
    EXPECT_GE(changes, 3);
    EXPECT_LE(changes, 4) << "one change per 0.3 s over one second";
}

TEST_F(LightsTest, HeadLightsToggleWithTheirImageAndClick) {
    gc->frontLights();
    EXPECT_TRUE(lights->isLightOn);
    EXPECT_TRUE(allOn(lights->frontLights));
    EXPECT_TRUE(on(gc->fullLightImage));
    EXPECT_EQ(playedCount(GameClips::kLightsSwitch), 1);
    gc->frontLights();
    EXPECT_TRUE(allOff(lights->frontLights));
    EXPECT_FALSE(on(gc->fullLightImage));
}

TEST_F(LightsTest, HoldingTheHornGivesOneSoundPerClip) {
    gc->playSound(3);
    gc->playSound(3);
    runSeconds(0.3);
    // The calls at 0 and 0.3 s fall within the first clip and add nothing. The last call comes at
    // 1.3 s, so this test needs a horn clip longer than 0.3 s and shorter than 1.3 s.
    gc->playSound(3);
    EXPECT_EQ(playedCount(GameClips::kHorn), 1);
    runSeconds(1.0);
    gc->playSound(3);
    EXPECT_EQ(playedCount(GameClips::kHorn), 2) << "after the clip has ended";
}

TEST_F(LightsTest, WithSoundOffNoEffectSoundIsMadeButTheReverseSourceStillIs) {
    // Changed after the level has started, and directly in the preferences, so the lights must
    // look at the setting when a sound is asked for and not just once at the start.
    prefs->setInt("Sound", 0);
    gc->playSound(3);
    gc->frontLights();
    gc->leftInd();
    lights->playParkSound();
    // Counts cannot be negative, so a sum of 0 means that none of the four sources exists.
    EXPECT_EQ(sources("hornSound") + sources("lightsOnSound") + sources("indicatorSound") + sources("parkSound"), 0);
    gc->playSound(0);
    EXPECT_EQ(sources("reverseSound"), 1);
}

TEST_F(LightsTest, ReversingShowsReverseLampsEvenWhileBraking) {
    VehicleController& v = *VehicleRegistry::of(*engine).playerVehicle();
    gc->toggleEngine();
    runSeconds(1.5);
    auto& pedals = *engine->findObjectOfType<VehicleInputPanel>();
    // The pedal stays held to the end of the test, so the change of lamps further down comes from
    // the gear alone.
    pedals.brakeHeld = true;
    runFrames(2);
    EXPECT_TRUE(allOn(lights->BrakeLights));
    EXPECT_TRUE(allOff(lights->ReverseLights));
    // Gear 2 is reverse, which the negative direction below confirms. Reverse lamps take
    // precedence: the brake lamps go out although the brake is still held.
    v.setDirectionGear(2);
    runFrames(2);
    EXPECT_LT(v.direction(), 0);
    EXPECT_TRUE(allOff(lights->BrakeLights));
    EXPECT_TRUE(allOn(lights->ReverseLights));
}

// Has no set-up that loads a level, so the vehicle can be tried in a bare scene where nobody has
// given the lights their images.
class LooseLightsTest : public GameTest {};

TEST_F(LooseLightsTest, BeforeTheHeadsUpImagesAreGivenTheIndicatorsDoNothing) {
    loadScene(9, [](Scene&) {});
    SceneObject* bus = engine->templates().instantiate("PlayerVehicles/" + content.vehicles[0].id);
    ASSERT_NE(bus, nullptr);
    auto* lights = bus->getComponent<LightController>();
    lights->leftIndOn();
    lights->doubleIndicators();
    EXPECT_EQ(lights->indicatorState(), Ind::None);
    // The first blink comes no earlier than a second after the lights start.
    lights->LeftIndImage = &engine->scenes().activeScene()->createObject("L");
    lights->RightIndImage = &engine->scenes().activeScene()->createObject("R");
    lights->DoubleIndImage = &engine->scenes().activeScene()->createObject("D");
    lights->FullLightsImage = &engine->scenes().activeScene()->createObject("F");
    runFrames(1);
    lights->leftIndOn();
    // With the frame run before, this reaches just under one second after the images were given,
    // and the 0.1 s that follow go just past it. The half-step early blink that 0.3 s steps might
    // suggest must not appear.
    runSeconds(0.95);
    EXPECT_FALSE(lights->leftInd.front()->activeSelf());
    runSeconds(0.1);
    EXPECT_TRUE(lights->leftInd.front()->activeSelf());
}

} // namespace
} // namespace hh::test

namespace hh::test {
namespace {

TEST_F(LightsTest, TheEngineHumsOnceStartedHigherWithTheRevsAndTheBeeperSoundsInReverse) {
    auto* sound = lights->getComponent<EngineSound>();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->volume(), 0.0f) << "silent until the engine is started";
    gc->toggleEngine();
    runSeconds(1.5);
    EXPECT_GT(playedCount(GameClips::kEngineHum), 0);
    // The pitch one and a half seconds after starting serves as the baseline, so the test asks for
    // a rise with the revs and not for a fixed value.
    const float idle = sound->pitch();
    auto& pedals = *engine->findObjectOfType<VehicleInputPanel>();
    pedals.gasHeld = true;
    runSeconds(3.0);
    EXPECT_GT(sound->pitch(), idle + 0.1f);
    pedals.gasHeld = false;
    // Checked just before the gear change, so the single beeper counted at the end can come only
    // from going into reverse.
    EXPECT_EQ(playedCount(GameClips::kReverseBeeper), 0);
    VehicleRegistry::of(*engine).playerVehicle()->setDirectionGear(2);
    runFrames(2);
    EXPECT_EQ(playedCount(GameClips::kReverseBeeper), 1);
}

} // namespace
} // namespace hh::test
