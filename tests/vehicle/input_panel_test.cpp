// The input panel turning keys, gamepad, on-screen controls, portrait pedals and a driver bot into the
// registered vehicle's inputs; which gear controls it shows; and the dashboard's gear shifter.
#include "fixtures/vehicle_fixture.h"
#include "platform/vehicle/vehicle_gear_button.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"

#include <functional>

namespace hh::test {
namespace {

// Each test changes the raw input, the panel's on-screen fields or the gearbox settings, then
// reads the result from the bus or from the component under test. No test hands the bus to the
// panel: SetUp registers it with the registry, and that is where the link comes from. Held
// controls need a frame to travel from the panel to the bus, while direct calls such as shiftUp
// and changeGear show their effect at once. Settings and input belong to the engine, so within a
// test they keep their values until they are overwritten.
class InputPanelTest : public VehicleTest {
protected:
    void SetUp() override {
        scene = &groundScene();
        bus = &spawn(*scene, busSpec());
        VehicleRegistry::of(*engine).registerPlayerVehicle(*bus, true, true);
        panel = &scene->createObject("HUD").addComponent<VehicleInputPanel>();
    }
    VehicleSettings& settings() { return VehicleSettings::of(*engine); }

    Scene* scene = nullptr;
    VehicleController* bus = nullptr;
    VehicleInputPanel* panel = nullptr;
};

struct ControlCase {
    const char* name;
    ControllerType type;
    MobileController kind;
    std::function<void(Input&, VehicleInputPanel&)> press;
    // The braces in the table read throttle, brake, steer, handbrake, so {0, 1, -1, true} is full
    // brake, full left and handbrake on.
    VehicleInputs expected;
};

TEST_F(InputPanelTest, EachControlSchemeReachesTheVehicle) {
    const std::vector<ControlCase> cases = {
        {"keys W and D", ControllerType::Keyboard, MobileController::TouchScreen,
         [](Input& in, VehicleInputPanel&) { in.setKey("W", true); in.setKey("D", true); }, {1, 0, 1, false}},
        {"arrows and space", ControllerType::Keyboard, MobileController::TouchScreen,
         [](Input& in, VehicleInputPanel&) { in.setKey("Down", true); in.setKey("Left", true); in.setKey("Space", true); },
         {0, 1, -1, true}},
        {"keyboard ignores the screen", ControllerType::Keyboard, MobileController::TouchScreen,
         [](Input&, VehicleInputPanel& p) { p.gasHeld = true; }, {0, 0, 0, false}},
        {"gamepad", ControllerType::Gamepad, MobileController::TouchScreen,
         [](Input& in, VehicleInputPanel&) { in.padConnected = true; in.padSteer = -0.5f; in.padThrottle = 0.7f; },
         {0.7f, 0, -0.5f, false}},
        {"touch buttons", ControllerType::Mobile, MobileController::TouchScreen,
         [](Input&, VehicleInputPanel& p) { p.gasHeld = true; p.steerRightHeld = true; }, {1, 0, 1, false}},
        {"steering wheel", ControllerType::Mobile, MobileController::SteeringWheel,
         [](Input&, VehicleInputPanel& p) { p.steeringWheel = 0.3f; p.brakeHeld = true; }, {0, 1, 0.3f, false}},
        {"tilt", ControllerType::Mobile, MobileController::Gyro,
         [](Input&, VehicleInputPanel& p) { p.tilt = -0.4f; p.gasHeld = true; p.handbrakeHeld = true; }, {1, 0, -0.4f, true}},
        {"portrait pedals", ControllerType::Mobile, MobileController::TouchScreen,
         [](Input&, VehicleInputPanel& p) { p.portraitMode = true; p.gasHeld = true; p.setPortraitPedals(0, 1); }, {0, 1, 0, false}},
        {"keys on the phone build", ControllerType::Mobile, MobileController::TouchScreen,
         [](Input& in, VehicleInputPanel&) { in.setKey("Up", true); }, {1, 0, 0, false}},
        {"custom drives nothing", ControllerType::Custom, MobileController::TouchScreen,
         [](Input& in, VehicleInputPanel& p) { in.setKey("W", true); p.gasHeld = true; }, {0, 0, 0, false}},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one engine, so the blank Input assigned next releases the keys of the row
        // before. Otherwise W and D from the first row would still be down in the arrow row, which
        // expects throttle 0 and steer -1.
        Input& in = engine->input();
        in = Input();
        // The panel outlives each row as well: the third row leaves gasHeld true, which would add
        // throttle to later touch rows such as the steering wheel one.
        panel->gasHeld = panel->brakeHeld = panel->steerLeftHeld = panel->steerRightHeld = panel->handbrakeHeld = false;
        panel->steeringWheel = panel->tilt = 0.0f;
        // The values given to setPortraitPedals are not reset here. Leaving portrait mode is what
        // keeps that row's brake of 1 out of the following row, which expects brake 0.
        panel->portraitMode = false;
        settings().controllerType = c.type;
        settings().setMobileController(c.kind);
        // This has to follow the resets, because it writes to the same input and panel fields that
        // they clear.
        c.press(in, *panel);
        runFrames(1);
        const VehicleInputs& got = bus->inputs();
        EXPECT_FLOAT_EQ(got.throttle, c.expected.throttle);
        EXPECT_FLOAT_EQ(got.brake, c.expected.brake);
        EXPECT_FLOAT_EQ(got.steer, c.expected.steer);
        EXPECT_EQ(got.handbrake, c.expected.handbrake);
    }
}

TEST_F(InputPanelTest, ADriverBotDrivesThroughThePanelLikeThePlayer) {
    // The table above shows that Custom lets neither keys nor touch through, so any movement here
    // must come from the external input.
    settings().controllerType = ControllerType::Custom;
    VehicleInputs bot;
    bot.throttle = 1.0f;
    bot.steer = -1.0f;
    panel->setExternalInput(bot);
    runSeconds(6.0);
    EXPECT_TRUE(panel->hasExternalInput());
    EXPECT_GT(bus->speed(), 10.0f);
    // The bus faces +Z from the start, so a left turn carries it towards negative x.
    EXPECT_LT(bus->transform().position().x, -2.0f) << "it turned left";
    EXPECT_EQ(bus->throttleInput(), 1.0f);

    // The bot held throttle 1 and steer -1. Reading throttle 0 and brake 1 one frame later shows
    // that nothing of its input lingers once the keyboard is back in charge.
    panel->clearExternalInput();
    settings().controllerType = ControllerType::Keyboard;
    engine->input().setKey("S", true);
    runFrames(1);
    EXPECT_EQ(bus->inputs().throttle, 0.0f);
    EXPECT_EQ(bus->inputs().brake, 1.0f) << "the player has it back";
}

TEST_F(InputPanelTest, TheGearControlsShownFollowTheGearboxSettings) {
    struct Case {
        bool automaticGear, autoReverse, shifter, manualPanel;
    };
    // The shifter belongs to an automatic gearbox that does not reverse by itself, and the manual
    // panel to a manual one. With automatic gear and auto reverse both on, neither is shown. No
    // frame runs between setting and reading, so both answers must follow the settings directly.
    for (const Case& c : std::vector<Case>{{false, false, false, true}, {true, false, true, false}, {true, true, false, false}}) {
        settings().automaticGear = c.automaticGear;
        settings().autoReverse = c.autoReverse;
        EXPECT_EQ(panel->shifterVisible(), c.shifter);
        EXPECT_EQ(panel->manualPanelVisible(), c.manualPanel);
    }
}

TEST_F(InputPanelTest, TheManualPanelAndShiftKeysChangeGear) {
    settings().automaticGear = false;
    runFrames(1);
    // shiftUp acts within the call, so gear 2 can be read without a frame. The Q and E presses
    // below are picked up by the panel's update and need one frame each: 2 down to 1, then up to 2
    // again.
    panel->shiftUp();
    EXPECT_EQ(bus->currentGear(), 2);
    engine->input().pressOnce("Q");
    runFrames(1);
    EXPECT_EQ(bus->currentGear(), 1);
    engine->input().pressOnce("E");
    runFrames(1);
    EXPECT_EQ(bus->currentGear(), 2);
}

TEST_F(InputPanelTest, TheGearButtonShiftsOnlyWhenTheSliderLeftItsLastPosition) {
    // The upper boundary belongs to the middle position: 0.5 still gives 1, while 0.51 gives 2.
    for (const auto& [value, position] : std::vector<std::pair<float, int>>{{0.0f, 0}, {0.2f, 1}, {0.5f, 1}, {0.51f, 2}, {1.0f, 2}}) {
        EXPECT_EQ(VehicleGearButton::positionOf(value), position) << value;
    }
    VehicleGearButton& shifter = scene->createObject("Shifter").addComponent<VehicleGearButton>();

    // To reverse: the slider moves to 1, the change is made, then the slider is read back.
    shifter.sliderValue = 1.0f;
    // The slider at 1.0 stands at position 2, which has not been adopted yet, so the change goes
    // through and selects reverse.
    shifter.changeGear(2);
    EXPECT_EQ(bus->gearLabel(), "R");
    // Reading the slider records position 2 as adopted. From here on changeGear does nothing until
    // the slider leaves that position.
    shifter.readSlider();
    EXPECT_EQ(shifter.adoptedPosition(), 2);
    EXPECT_TRUE(bus->semiAutomaticGear);
    EXPECT_EQ(bus->gearboxMode(), GearboxMode::SemiAutomatic);

    // A change while the slider still stands where it was adopted is ignored.
    bus->setDirectionGear(1);
    // The bus was put in neutral behind the shifter's back, while the slider still stands at
    // position 2, the adopted one. If this call got through, the label would no longer be N.
    shifter.changeGear(0);
    EXPECT_EQ(bus->gearLabel(), "N");

    // Back to forward: first gear.
    shifter.sliderValue = 0.0f;
    // Position 0 now differs from the adopted 2, so the same call that was ignored above takes
    // effect.
    shifter.changeGear(0);
    EXPECT_EQ(bus->currentGear(), 1);
    shifter.readSlider();
    EXPECT_EQ(shifter.adoptedPosition(), 0);
    EXPECT_EQ(bus->currentGear(), 1);

    // The middle of the slider is neutral.
    shifter.sliderValue = 0.4f;
    // 0.4 maps to position 1 while 0 is adopted, so readSlider makes the shift itself, without a
    // changeGear call.
    shifter.readSlider();
    EXPECT_EQ(bus->gearLabel(), "N");
}

} // namespace
} // namespace hh::test
