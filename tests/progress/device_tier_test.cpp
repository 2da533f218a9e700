// The device tier decided once by memory, the optimisations it drives, and the settings button.
#include "fixtures/engine_fixture.h"
#include "fixtures/game_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/device/device.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "progress/optimizations_anr.h"
#include "progress/prefs_manager.h"
#include "progress/settings_button_ppf.h"

namespace hh::test {
namespace {

// Checks that a device's memory picks its tier, that the tier is stored in the prefs, and that a
// scene then draws to match it. The tests set a memory size on the shared Device, build or load a
// scene, run a frame, and read quality, shadows and vertical sync back from that Device. Memory
// has to be set before the scene's first frame, because that is when the tier is applied. The
// settings buttons and the frame-time readout are tested on the same engine.
class DeviceTierTest : public EngineTest {
protected:
    DeviceTierTest() : device(engine->addSystem<Device>(engine->log())) { engine->addSystem<AudioSystem>(*engine); }
    Device& device;
};

// The edges are exclusive: 1023 MB is low and 1024 is not, 4024 MB is not high and 4025 is. Sizes
// between them are neither, so both answers are false.
TEST_F(DeviceTierTest, MemoryDecidesTheTierOnceAtItsEdges) {
    struct Case {
        int mb;
        bool low, high;
    };
    for (const Case& c : {Case{1023, true, false}, Case{1024, false, false}, Case{4024, false, false}, Case{4025, false, true}}) {
        // A fresh store for each size; a tier kept from the row before would be returned in place
        // of a new decision.
        prefs->openInMemory();
        device.overrideSystemMemorySize(c.mb);
        EXPECT_EQ(OptimizationsANR::IsLowEnd(), c.low) << c.mb;
        EXPECT_EQ(OptimizationsANR::IsHighEnd(), c.high) << c.mb;
        // The default of -1 tells a key that was not written from a stored 0, so a middle device
        // must have both keys written as 0.
        EXPECT_EQ(prefs->getInt("LowEnd", -1), c.low ? 1 : 0) << c.mb;
        EXPECT_EQ(prefs->getInt("HighEnd", -1), c.high ? 1 : 0) << c.mb;
    }
    // Kept: more memory later does not change the stored tier.
    prefs->openInMemory();
    // The stored 1 stands for a decision made earlier; 16000 MB would otherwise be far above the
    // low edge.
    prefs->setInt("LowEnd", 1);
    device.overrideSystemMemorySize(16000);
    EXPECT_TRUE(OptimizationsANR::IsLowEnd());
}

TEST_F(DeviceTierTest, ALowEndDeviceLosesListedSoundsAndObjectsAndDropsToTheLowestQuality) {
    device.overrideSystemMemorySize(512);
    // Starts at 2, so the 0 checked below has to come from the component.
    device.setQualityLevel(2);
    AudioSource* source = nullptr;
    SceneObject* decoration = nullptr;
    loadScene(0, [&](Scene& s) {
        source = &s.createObject("Fountain").addComponent<AudioSource>();
        decoration = &s.createObject("Bunting");
        // The lists are filled while the scene is being built, before the frame in which the
        // component acts on them.
        auto& opt = s.createObject("Optimizations").addComponent<OptimizationsANR>();
        opt.audioSources = {source};
        opt.disableInLowEnd = {decoration};
    });
    runFrames(1);
    EXPECT_EQ(device.qualityLevel(), 0);
    EXPECT_FALSE(source->enabled());
    EXPECT_FALSE(decoration->activeSelf());
}

// Quality, shadows and vertical sync start at values other than the expected ones, so each check
// proves a change.
TEST_F(DeviceTierTest, AHighEndDeviceGetsHardShadowsAndVerticalSync) {
    device.overrideSystemMemorySize(8192);
    device.setQualityLevel(0);
    device.setShadows(ShadowQuality::Disable);
    device.setVSyncCount(0);
    loadScene(0, [](Scene& s) { s.createObject("Optimizations").addComponent<OptimizationsANR>(); });
    runFrames(1);
    EXPECT_EQ(device.qualityLevel(), 1);
    EXPECT_EQ(device.shadows(), ShadowQuality::HardOnly);
    EXPECT_EQ(device.vSyncCount(), 1);
}

// Loads the game's scenes by number and adds no OptimizationsANR by hand, so the tier must be
// applied by what those scenes set up themselves.
class SceneTierTest : public GameTest {};

TEST_F(SceneTierTest, TheMenuAndTheInfiniteDriveTakeTheDeviceTierToo) {
    struct Case {
        int scene, mb, quality;
    };
    // A weak device draws at the lowest quality; a strong one at least the middle one, with shadows.
    const Case cases[] = {{0, 512, 0}, {0, 8192, 1}, {3, 512, 0}, {3, 8192, 1}};
    Device& device = engine->system<Device>();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scene " << c.scene << " at " << c.mb << " MB");
        prefs->openInMemory();
        device.overrideSystemMemorySize(c.mb);
        // What the last scene left behind must not decide this one.
        device.setQualityLevel(c.quality == 0 ? 1 : 0);
        // Shadows begin switched off, so HardOnly on a strong device has to come from the scene
        // just loaded.
        device.setShadows(ShadowQuality::Disable);
        engine->scenes().loadScene(c.scene);
        runFrames(1);
        EXPECT_EQ(device.qualityLevel(), c.quality);
        if (c.quality > 0) {
            EXPECT_EQ(device.shadows(), ShadowQuality::HardOnly);
        }
    }
}

// With 8192 MB the device would be high-end; testingEditor overrides that, and the low tier it
// forces is also written to the prefs.
TEST_F(DeviceTierTest, TheTestingSwitchTakesTheLowEndPathOnAnyDevice) {
    device.overrideSystemMemorySize(8192);
    device.setQualityLevel(2);
    loadScene(0, [](Scene& s) { s.createObject("Optimizations").addComponent<OptimizationsANR>().testingEditor = true; });
    runFrames(1);
    EXPECT_EQ(prefs->getInt("LowEnd"), 1);
    EXPECT_EQ(device.qualityLevel(), 0);
}

TEST_F(DeviceTierTest, SettingsButtonsCycleTheirValueOrFlipTheirBoolean) {
    SettingsButtonPPF* text = nullptr;
    SettingsButtonPPF* toggle = nullptr;
    loadScene(0, [&](Scene& s) {
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<Canvas>();
        auto& a = s.createObject("ControlsButton", &canvas);
        text = &a.addComponent<SettingsButtonPPF>();
        text->currentButtonType = SettingsButtonPPF::buttonType::Text;
        // A text button steps through theStrings and stores the index: with three labels, 2 goes
        // to 0 and then to 1.
        text->prefsEntry = "Controls_Type";
        text->theText = &a.addComponent<Text>();
        text->theStrings = {"Buttons", "Wheel", "Tilt"};
        auto& b = s.createObject("VibrationButton", &canvas);
        toggle = &b.addComponent<SettingsButtonPPF>();
        toggle->prefsEntry = "Vibrations";
        toggle->theToggle = &b.addComponent<Toggle>();
    });
    prefs->setInt("Controls_Type", 2);
    text->HandleClick();
    EXPECT_EQ(prefs->getInt("Controls_Type", -1), 0) << "2 wraps to 0";
    text->HandleClick();
    EXPECT_EQ(prefs->getInt("Controls_Type"), 1);
    // Switching the component off and on makes it read the stored value again; index 1 is "Wheel".
    text->setEnabled(false);
    text->setEnabled(true);
    EXPECT_EQ(text->theText->text, "Wheel") << "the label follows when shown again";
    // The key does not exist yet and counts as false, so the first click stores 1.
    toggle->HandleClick();
    EXPECT_EQ(prefs->getInt("Vibrations", -1), 1);
    toggle->HandleClick();
    EXPECT_EQ(prefs->getInt("Vibrations", -1), 0);
    // A third click leaves 1 stored, so the toggle must show as on after it is enabled again.
    toggle->HandleClick();
    toggle->setEnabled(false);
    toggle->setEnabled(true);
    EXPECT_TRUE(toggle->theToggle->isOn());
}

TEST_F(DeviceTierTest, TheFrameTimeReadoutSmoothsAndFormatsTheFrameTime) {
    FPSDisplay* fps = nullptr;
    loadScene(0, [&](Scene& s) { fps = &s.createObject("Fps").addComponent<FPSDisplay>(); });
    // The smoothed value needs time to settle; after 200 frames it must be within 0.0001 s of 1/60
    // s, which is 16.7 ms rounded to one decimal.
    runFrames(200);
    EXPECT_NEAR(fps->smoothedSeconds(), 1.0f / 60.0f, 1e-4f);
    EXPECT_EQ(fps->label(), "16.7 ms (60 fps)");
}

} // namespace
} // namespace hh::test
