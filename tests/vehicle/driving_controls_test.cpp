// The driving controls of the heads-up display and the controls screen, played as a player would:
// gearbox modes and schemes, the shifter, the manual gear panel and its stick, brake assist, several
// fingers at once, the keyboard and pad bindings and their rebinding.
#include "fixtures/menu_fixture.h"
#include "platform/input/action_map.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_settings.h"
#include "vehicle/brake_button.h"
#include "vehicle/controls_remap_panel.h"
#include "vehicle/gear_button.h"
#include "vehicle/gearbox_controller.h"
#include "vehicle/steering_controller.h"
#include "vehicle/steering_wheel_control.h"
#include "vehicle/toggle_controls.h"

namespace hh::test {
namespace {

constexpr int kCareer = 6;

class DrivingControlsTest : public MenuTest {
protected:
    VehicleSettings& settings() { return VehicleSettings::of(*engine); }
    // playerVehicle() is dereferenced without a check, so call this only once a level is playing.
    VehicleController& vehicle() { return *VehicleRegistry::of(*engine).playerVehicle(); }
    /// A level being played with the engine running.
    void drive(int level = kCareer) {
        playLevel(level);
        runUntilPlaying();
        vehicle().startEngine();
        runFrames(2);
    }
    /// The menu's controls screen, opened from the settings.
    ToggleControls& openControls() {
        openMenu();
        tap("PlayScreen/SettingsButton");
        runFrames(1);
        tap("SettingsScreen/Dim/Box/ControlsButton");
        runFrames(1);
        return *engine->findObjectOfType<ToggleControls>();
    }
    // The result is in screen coordinates, the form that setTouch and pointerPosition take. The
    // path must exist in the active scene and carry a RectTransform, as neither lookup is checked.
    Vec2 centreOf(const std::string& path) {
        SceneObject* o = engine->scenes().activeScene()->find(path);
        return o->getComponent<RectTransform>()->screenRect().center();
    }
    // A full press: one frame down, one frame up. The frame after the release is what lets two
    // calls with the same name count as two presses, as when E is pressed twice to go up two
    // gears.
    void key(const std::string& name) {
        engine->input().setKey(name, true);
        runFrames(1);
        engine->input().setKey(name, false);
        runFrames(1);
    }
};

TEST_F(DrivingControlsTest, ThreePressesOfTheGearboxButtonFromManualComeBackToManual) {
    // Stored before the screen opens, so that the cycle starts from manual whatever the default
    // is.
    prefs->setInt("GearBoxEntry", 0);
    ToggleControls& tc = openControls();
    EXPECT_EQ(tc.gearText->text, "Manual Gear");
    struct Step {
        const char* label;
        const char* sprite;
        int stored;
        bool automaticGear, autoReverse;
    };
    // The presses walk the stored number 0, 1, 2 and back to 0. Manual sets neither flag,
    // semi-automatic sets automaticGear alone, and automatic sets both.
    const Step steps[] = {{"Semi auto Gear", "gear_semi", 1, true, false},
                          {"Automatic Gear", "gear_auto", 2, true, true},
                          {"Manual Gear", "gear_manual", 0, false, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        tap("ControlsScreen/ControlsPanel/Box/GearboxButton");
        EXPECT_EQ(tc.gearText->text, s.label);
        EXPECT_EQ(tc.gearboxImage->sprite, s.sprite);
        // The fallback of -1 tells a missing entry from a stored 0, which is the manual gearbox.
        EXPECT_EQ(prefs->getInt("GearBoxEntry", -1), s.stored);
        EXPECT_EQ(settings().automaticGear, s.automaticGear);
        EXPECT_EQ(settings().autoReverse, s.autoReverse);
    }
}

TEST_F(DrivingControlsTest, WithNoStoredGearboxTheScreenShowsSemiAutomaticAndStoresNothing) {
    ToggleControls& tc = openControls();
    EXPECT_EQ(tc.gearText->text, "Semi auto Gear");
    EXPECT_EQ(tc.oldIndex(), 1);
    EXPECT_TRUE(settings().automaticGear);
    EXPECT_FALSE(settings().autoReverse);
    // Showing the default must not write it, so a player who never chose a gearbox still has no
    // entry after visiting the screen.
    EXPECT_FALSE(prefs->hasKey("GearBoxEntry"));
}

TEST_F(DrivingControlsTest, AStoredGearboxAndSchemeAreBackAtTheStartOfALevel) {
    struct Case {
        int gearbox;
        int scheme;
        bool automaticGear, autoReverse;
        MobileController kind;
        const char* steeringShown;
    };
    // The last row stores 7, which is outside 0 to 2, and expects the same flags as 2, the
    // automatic. The schemes are 0 for touch, 1 for the wheel and 2 for tilt.
    const Case cases[] = {{0, 1, false, false, MobileController::SteeringWheel, "HUD/SteeringWheel"},
                          {1, 0, true, false, MobileController::TouchScreen, "HUD/SteerLeft"},
                          {7, 2, true, true, MobileController::Gyro, "HUD/TiltHint"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gearbox);
        // Both entries have to be in place before the level starts, because the start is when they
        // are read into the settings.
        prefs->setInt("GearBoxEntry", c.gearbox);
        prefs->setInt("Controls_Type", c.scheme);
        playLevel(kCareer);
        runUntilPlaying();
        EXPECT_EQ(settings().automaticGear, c.automaticGear);
        EXPECT_EQ(settings().autoReverse, c.autoReverse);
        EXPECT_EQ(settings().mobileController, c.kind);
        EXPECT_TRUE(shown(c.steeringShown));
        EXPECT_EQ(shown("HUD/GearShifter"), c.gearbox == 1) << "the shifter is the semi-automatic's";
    }
}

TEST_F(DrivingControlsTest, ChoosingASchemeStoresItAndTiltWithoutASensorCannotBeChosen) {
    openControls();
    tap("ControlsScreen/ControlsPanel/Box/WheelToggle");
    EXPECT_EQ(prefs->getInt("Controls_Type", -1), 1);
    EXPECT_EQ(settings().mobileController, MobileController::SteeringWheel);
    // Uses ui().tap directly, because here the refusal of the tap is the expected result.
    EXPECT_FALSE(ui().tap("ControlsScreen/ControlsPanel/Box/TiltToggle")) << "no motion sensor in a headless run";
    auto* why = engine->scenes().activeScene()->find("ControlsScreen/ControlsPanel/Box/TiltUnavailable")->getComponent<Text>();
    EXPECT_NE(why->text.find("motion sensor"), std::string::npos);
    engine->input().tiltAvailable = true; // a pad with a motion sensor plugged in
    // The panel needs a frame to notice the sensor and enable the toggle before it is tapped
    // again.
    runFrames(1);
    EXPECT_TRUE(ui().tap("ControlsScreen/ControlsPanel/Box/TiltToggle"));
    EXPECT_EQ(prefs->getInt("Controls_Type", -1), 2);
    EXPECT_EQ(settings().mobileController, MobileController::Gyro);
    // The same text object that gave the reason is now empty, so the explanation goes away
    // together with the obstacle.
    EXPECT_EQ(why->text, "");
}

TEST_F(DrivingControlsTest, BrakeAssistStartsOnlyAbove2KmhAndWithoutAutoReverse) {
    struct Case {
        const char* name;
        float kmh;
        bool autoReverse;
        bool assists;
    };
    // The first row sits exactly on the limit, which does not count as above it. The second is
    // fast enough and is held back by auto reverse alone.
    const Case cases[] = {{"at 2 km/h", 2.0f, false, false},
                          {"with auto reverse", 30.0f, true, false},
                          {"at 30 km/h", 30.0f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive();
        // Set after drive(), since starting a level brings back the flags of the stored gearbox
        // and would overwrite it.
        settings().autoReverse = c.autoReverse;
        RigidBody& body = *vehicle().rigidBody();
        const Vec3 forward = vehicle().transform().forward();
        // Velocity is in m/s, so 30 km/h becomes about 8.33. No frame runs between this and
        // StartBrake, so drag or the ground cannot change the speed before the press is judged.
        body.setVelocity(forward * (c.kmh / 3.6f));
        auto* brake = engine->scenes().activeScene()->find("HUD/BrakePedal")->getComponent<BrakeButton>();
        brake->StartBrake();
        EXPECT_EQ(brake->active(), c.assists);
        brake->EndBrake();
        EXPECT_FALSE(brake->active());
    }
}

TEST_F(DrivingControlsTest, HeldBrakeAssistPullsTheVehicleToAStop) {
    drive();
    settings().autoReverse = false;
    // 40 km/h is about 11.1 m/s. Getting below 1 km/h within the three seconds takes a mean
    // deceleration of about 3.6 m/s².
    vehicle().rigidBody()->setVelocity(vehicle().transform().forward() * (40.0f / 3.6f));
    auto* brake = engine->scenes().activeScene()->find("HUD/BrakePedal")->getComponent<BrakeButton>();
    brake->multiplier = 6.0f;
    brake->StartBrake();
    ASSERT_TRUE(brake->active());
    runSeconds(3.0);
    // The 2 km/h limit applies to starting the assist. Once started it must carry on through that
    // speed, or the vehicle would be left rolling.
    EXPECT_LT(vehicle().speed(), 1.0f) << "still braking below 2 km/h while held";
    EXPECT_TRUE(brake->active());
}

TEST_F(DrivingControlsTest, TheManualGearPanelIsInvisibleAndIgnoresTouchesUnderAutomaticGear) {
    struct Case {
        int gearbox;
        bool panelWorks;
    };
    for (const Case c : {Case{1, false}, Case{2, false}, Case{0, true}}) {
        SCOPED_TRACE(c.gearbox);
        prefs->setInt("GearBoxEntry", c.gearbox);
        drive();
        auto* group = engine->scenes().activeScene()->find("HUD/ManualGearPanel")->getComponent<CanvasGroup>();
        // The hidden panel is still in the scene at alpha 0, which is why its button can be looked
        // up and its centre computed in each of the three cases.
        EXPECT_EQ(group->alpha, c.panelWorks ? 1.0f : 0.0f);
        auto* up = engine->scenes().activeScene()->find("HUD/ManualGearPanel/ShiftUpButton")->getComponent<Button>();
        const Vec2 at = centreOf("HUD/ManualGearPanel/ShiftUpButton");
        // The hit test returns whatever would take a touch at that point. Under the automatic
        // gearboxes that must be something other than the button, or nothing.
        EXPECT_EQ(ui().hitTest(at) == up, c.panelWorks);
        if (c.gearbox == 1) continue; // the semi-automatic's shifter stands there and takes the touch
        const int before = vehicle().currentGear();
        // A real touch at the spot, rather than a call on the button, also proves that the gear
        // does not move when the panel is invisible. Manual goes from gear 1 to 2.
        engine->input().setTouch(3, at);
        runFrames(1);
        engine->input().liftTouch(3);
        runFrames(1);
        EXPECT_EQ(vehicle().currentGear(), c.panelWorks ? before + 1 : before);
    }
}

TEST_F(DrivingControlsTest, TheGearStickFollowsTheGearAndStaysPutInNeutral) {
    prefs->setInt("GearBoxEntry", 0);
    drive();
    auto* stick = engine->findObjectOfType<GearboxController>();
    auto* label = engine->scenes().activeScene()->find("HUD/Speedometer/GearBox/Gear")->getComponent<Text>();
    // The vehicle starts in gear 1, so two presses reach 3.
    key("E");
    key("E");
    EXPECT_EQ(label->text, "3");
    EXPECT_EQ(stick->gearNumber(), 3);
    const Vec2 at3 = stick->stickKnob->anchoredPosition;
    // setDirectionGear takes 0 for forward, 1 for neutral and 2 for reverse. These are not the
    // gear numbers of the stick, where 0 is reverse and 3 is third gear.
    vehicle().setDirectionGear(1); // neutral
    runFrames(2);
    EXPECT_EQ(label->text, "N");
    EXPECT_EQ(stick->gearNumber(), 3) << "neutral leaves the stick where it was";
    // The knob's position is compared as well, because an unchanged gear number alone would not
    // show that the knob stayed where it was.
    EXPECT_EQ(stick->stickKnob->anchoredPosition, at3);
    vehicle().setDirectionGear(2);
    runFrames(2);
    EXPECT_EQ(stick->gearNumber(), 0) << "reverse";
}

TEST_F(DrivingControlsTest, EAndQShiftTheManualGearboxAndDoNothingUnderTheAutomatic) {
    for (int gearbox : {0, 2}) {
        SCOPED_TRACE(gearbox);
        prefs->setInt("GearBoxEntry", gearbox);
        drive();
        EXPECT_EQ(vehicle().currentGear(), 1);
        key("E");
        EXPECT_EQ(vehicle().currentGear(), gearbox == 0 ? 2 : 1);
        // From second gear the two presses go through first into neutral, which is gear 0. Under
        // the automatic the gear stays at 1 throughout.
        key("Q");
        key("Q");
        EXPECT_EQ(vehicle().currentGear(), gearbox == 0 ? 0 : 1);
    }
}

TEST_F(DrivingControlsTest, TheShifterFlipsBetweenReverseAndForwardWithItsKnobColour) {
    prefs->setInt("GearBoxEntry", 1);
    drive();
    auto* shifter = engine->findObjectOfType<GearButton>();
    ASSERT_NE(shifter, nullptr);
    // The vehicle starts in first gear, so this tap selects reverse and turns the knob red. The
    // next one returns to gear 1 and green without passing through neutral.
    tap("HUD/GearShifter");
    EXPECT_EQ(vehicle().currentGear(), -1);
    EXPECT_EQ(shifter->gearHandle->color, Vec4(1, 0, 0, 1));
    tap("HUD/GearShifter");
    EXPECT_EQ(vehicle().currentGear(), 1);
    EXPECT_EQ(shifter->gearHandle->color, Vec4(0, 1, 0, 1));
    // Choosing reverse by hand must leave the semi-automatic mode as it is; with auto reverse on,
    // the gearbox would become the automatic.
    EXPECT_FALSE(settings().autoReverse);
}

TEST_F(DrivingControlsTest, AGearboxChosenInThePauseDialogueTakesOverFromTheShifter) {
    prefs->setInt("GearBoxEntry", 1);
    drive();
    // Two taps end in gear 1 again, but the shifter has now been used, so the test shows that its
    // earlier choice does not outlive the change of gearbox.
    tap("HUD/GearShifter");
    tap("HUD/GearShifter");
    ASSERT_EQ(vehicle().currentGear(), 1);
    key("P");
    tap("Dialogues/PauseDialogue/Box/ControlsButton");
    runFrames(1);
    // The stored number goes from 1 to 2 and then wraps to 0.
    tap("Dialogues/PauseDialogue/ControlsPanel/Box/GearboxButton"); // automatic
    tap("Dialogues/PauseDialogue/ControlsPanel/Box/GearboxButton"); // manual
    EXPECT_EQ(prefs->getInt("GearBoxEntry", -1), 0);
    tap("Dialogues/PauseDialogue/Box/ResumeButton");
    runFrames(2);
    EXPECT_FALSE(shown("Dialogues/PauseDialogue/ControlsPanel"));
    EXPECT_FALSE(shown("HUD/GearShifter"));
    // Asks the vehicle itself, since the stored entry and the hidden shifter would not prove that
    // the new mode reached it.
    EXPECT_EQ(vehicle().gearboxMode(), GearboxMode::Manual);
    key("E");
    EXPECT_EQ(vehicle().currentGear(), 2) << "E shifts the manual gearbox";
}

TEST_F(DrivingControlsTest, TheReverseButtonSelectsReverseAndBack) {
    drive();
    tap("HUD/ReverseButton");
    // Each tap switches straight between -1 and 1, leaving out neutral.
    EXPECT_EQ(vehicle().currentGear(), -1);
    tap("HUD/ReverseButton");
    EXPECT_EQ(vehicle().currentGear(), 1);
}

TEST_F(DrivingControlsTest, TwoFingersHoldGasAndSteerLeftTogether) {
    drive();
    const float yaw0 = vehicle().transform().eulerAngles().y;
    // The ids 1 and 2 stand for two fingers, each holding its own control until its id is lifted.
    engine->input().setTouch(1, centreOf("HUD/GasPedal"));
    engine->input().setTouch(2, centreOf("HUD/SteerLeft"));
    runSeconds(4.0);
    EXPECT_GT(vehicle().throttleInput(), 0.5f);
    EXPECT_LT(vehicle().steerInput(), -0.5f);
    EXPECT_GT(vehicle().speed(), 5.0f) << "it speeds up";
    // The remainder folds the difference into -180 to 180 degrees, so a yaw going from 5 to 350
    // counts as 15 degrees turned and not as 345.
    const float turned = std::abs(std::remainder(vehicle().transform().eulerAngles().y - yaw0, 360.0f));
    EXPECT_GT(turned, 10.0f) << "and turns";
    engine->input().liftTouch(2);
    runFrames(2);
    // inputs() holds what the controls ask for, so it can be compared exactly.
    EXPECT_EQ(vehicle().inputs().steer, 0.0f) << "lifting one finger lets go of its control only";
    EXPECT_EQ(vehicle().inputs().throttle, 1.0f);
}

TEST_F(DrivingControlsTest, TheMouseOnGasAndAKeySteeringWorkTogether) {
    drive();
    engine->input().pointerPosition = centreOf("HUD/GasPedal");
    engine->input().pointerDown = true;
    engine->input().setKey("A", true);
    runFrames(3);
    // The pedal and the key each write their own part of the inputs, and neither may reset the
    // other's.
    EXPECT_EQ(vehicle().inputs().throttle, 1.0f);
    EXPECT_EQ(vehicle().inputs().steer, -1.0f);
}

TEST_F(DrivingControlsTest, TheSteeringWheelFollowsTheDragAndSpringsBack) {
    prefs->setInt("Controls_Type", 1);
    drive();
    auto* wheel = engine->findObjectOfType<SteeringWheelControl>();
    const Vec2 c = centreOf("HUD/SteeringWheel");
    // Screen y grows downwards, so minus 60 is above the centre. The frame that follows lets the
    // wheel register the grab here; without it only the second position would be seen and there
    // would be no drag to measure.
    engine->input().setTouch(5, c + Vec2(0, -60)); // the top of the rim
    runFrames(1);
    engine->input().setTouch(5, c + Vec2(60, 0)); // dragged a quarter turn clockwise
    runFrames(2);
    // The wheel turns by the angle swept since the grab, here from the top to the right of the
    // rim. Clockwise is positive and steers right.
    EXPECT_NEAR(wheel->angle(), 90.0f, 1.0f);
    EXPECT_GT(vehicle().inputs().steer, 0.6f);
    engine->input().liftTouch(5);
    runSeconds(1.0);
    // An exact zero: the spring has to finish at the centre, not merely come close, or the vehicle
    // would keep a trace of steering.
    EXPECT_EQ(wheel->angle(), 0.0f);
    EXPECT_EQ(vehicle().inputs().steer, 0.0f);
}

TEST_F(DrivingControlsTest, GasReboundToAnotherKeyDrivesAndSurvivesARelaunch) {
    openControls();
    tap("ControlsScreen/ControlsPanel/Box/Row_gas/Key");
    // The row needs a frame to start waiting, so that the next key is taken as the new binding.
    runFrames(1);
    key("G");
    auto* notice = engine->scenes().activeScene()->find("ControlsScreen/ControlsPanel/Box/Notice")->getComponent<Text>();
    EXPECT_EQ(notice->text, "G now works Gas");
    // Only what was stored carries over, so this checks that the binding was saved and not just
    // held in memory.
    relaunch();
    drive();
    // Held down directly, since key() lets go after one frame and the vehicle needs seconds to
    // gather speed.
    engine->input().setKey("G", true);
    runSeconds(3.0);
    EXPECT_GT(vehicle().speed(), 3.0f) << "G drives after a relaunch";
    engine->input().setKey("G", false);
    EXPECT_EQ(ActionMap::of(*engine).find("gas")->key, "G");
    // Rebinding replaces the main key and leaves the alternative one alone.
    EXPECT_EQ(ActionMap::of(*engine).find("gas")->altKey, "Up");
}

TEST_F(DrivingControlsTest, AKeyTakenFromAnotherActionIsShownAndResetBringsTheDefaultsBack) {
    openControls();
    tap("ControlsScreen/ControlsPanel/Box/Row_gas/Key");
    runFrames(1);
    // H works the horn by default. A key serves one action at a time, so gas takes it and the horn
    // is left with an empty binding, which the row shows as a dash.
    key("H");
    auto* notice = engine->scenes().activeScene()->find("ControlsScreen/ControlsPanel/Box/Notice")->getComponent<Text>();
    EXPECT_NE(notice->text.find("Horn lost it"), std::string::npos) << notice->text;
    auto* hornKey = engine->scenes().activeScene()->find("ControlsScreen/ControlsPanel/Box/Row_horn/Key/Label")->getComponent<Text>();
    EXPECT_EQ(hornKey->text, "-");
    EXPECT_EQ(ActionMap::of(*engine).find("horn")->key, "");
    tap("ControlsScreen/ControlsPanel/Box/ResetButton");
    EXPECT_EQ(hornKey->text, "H");
    EXPECT_EQ(ActionMap::of(*engine).find("gas")->key, "W");
    // A default-constructed ActionMap holds the default bindings. Reset writes them out in full
    // rather than removing the entry.
    EXPECT_EQ(prefs->getString(ActionMap::kPrefKey), ActionMap().serialize()) << "the defaults are stored";
}

TEST_F(DrivingControlsTest, APadButtonIsBoundByPressingItAndEscapeCancelsWithoutLeaving) {
    openControls();
    tap("ControlsScreen/ControlsPanel/Box/Row_horn/Pad");
    runFrames(1);
    // Pressed while the row is waiting, so Escape is used up by the cancel and must neither close
    // the screen nor change the binding.
    key("Escape");
    EXPECT_TRUE(shown("ControlsScreen/ControlsPanel")) << "Escape only cancels the rebinding";
    EXPECT_TRUE(shown("SettingsScreen"));
    EXPECT_EQ(ActionMap::of(*engine).find("horn")->pad, "PadB");
    tap("ControlsScreen/ControlsPanel/Box/Row_horn/Pad");
    runFrames(1);
    key("W"); // a key is no pad button: still waiting
    key("PadY");
    EXPECT_EQ(ActionMap::of(*engine).find("horn")->pad, "PadY");
    // PadY was the engine's button, so binding it to the horn takes it away there, just as with
    // keys.
    EXPECT_EQ(ActionMap::of(*engine).find("engine")->pad, "") << "the engine lost PadY";
    // The W pressed while waiting for a pad button was not taken as a binding, so it still works
    // the gas.
    EXPECT_EQ(ActionMap::of(*engine).find("gas")->key, "W");
}

TEST_F(DrivingControlsTest, ThePortraitPedalDrivesWhileTouchedAndHoldsTheBrakeAfter) {
    drive();
    VehicleInputPanel* panel = engine->findObjectOfType<VehicleInputPanel>();
    panel->portraitMode = true;
    // The pedal is built by hand under the heads-up display, and its panel is set before any frame
    // runs.
    SceneObject& pedalObj = engine->scenes().activeScene()->createObject("Pedal", engine->scenes().activeScene()->find("HUD"));
    pedalObj.addComponent<RectTransform>().place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
    auto& pedal = pedalObj.addComponent<SteeringController>();
    pedal.panel = panel;
    runFrames(2);
    // Three states are told apart: never touched gives neither throttle nor brake, touched gives
    // full throttle, and released gives full brake. The first must not brake, although the pedal
    // is not held then either.
    EXPECT_EQ(vehicle().inputs().throttle, 0.0f) << "nothing before the first touch";
    EXPECT_EQ(vehicle().inputs().brake, 0.0f);
    pedal.press();
    runFrames(2);
    EXPECT_EQ(vehicle().inputs().throttle, 1.0f);
    pedal.release();
    runFrames(2);
    EXPECT_EQ(vehicle().inputs().throttle, 0.0f);
    EXPECT_EQ(vehicle().inputs().brake, 1.0f) << "held by full brake until the next touch";
}

} // namespace
} // namespace hh::test
