/*
 * Builds the driving level's interface: the HUD, the parking canvas, the dialogues and the loading
 * screen. Presses travel two ways: driving controls set held flags or call shift methods on the
 * VehicleInputPanel, while menus, lights and sounds call methods of the GameControllerScript. In
 * the other direction, the objects created here are stored in the controller's fields, in the
 * driving components and in the returned GameplayHud, so that those can show, hide and update
 * them. Order matters in places: the controls panel, for instance, needs the pause dialogue to
 * exist already.
 */
#include "scenes/gameplay_hud.h"

#include "events/event_trigg_button.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/heads_up_display.h"
#include "gameplay/level_instructions.h"
#include "progress/settings_button_ppf.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_dashboard.h"
#include "platform/vehicle/vehicle_gear_button.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "scenes/controls_panel.h"
#include "scenes/ui_kit.h"
#include "vehicle/brake_button.h"
#include "vehicle/driving_hud.h"
#include "vehicle/engine_button.h"
#include "vehicle/gear_button.h"
#include "vehicle/gearbox_controller.h"
#include "vehicle/steering_wheel_control.h"
#include "vehicle/toggle_controls.h"

namespace hh {

namespace {

// Shared by the left and right indicator lamps, so the pair keeps the same green.
const Vec4 kIndicatorGreen{0.2f, 0.95f, 0.3f, 1.0f};
const Vec4 kLightBlue{0.35f, 0.7f, 1.0f, 1.0f};

/// A dimmed full-screen panel with a centred box and a title; returns the box.
SceneObject& dialogue(Scene& s, SceneObject& canvas, const std::string& name, const std::string& title,
                      Ref<SceneObject>& out, Vec2 boxSize = {900, 640}) {
    Image& dim = uiFullPanel(s, canvas, name, {0.0f, 0.0f, 0.0f, 0.6f});
    // Two different objects leave this function. The caller's handle gets the dimmed full-screen
    // panel, so switching it hides backdrop and box together, while the returned box is the parent
    // for the buttons and labels.
    out = &dim.sceneObject();
    Image& box = uiPanel(s, dim.sceneObject(), "Box", {ui::kCenter, ui::kCenter, {0, 0}, boxSize}, ui::kPanelColor, "panel");
    uiLabel(s, box.sceneObject(), "Title", title, 72, {ui::kTop, ui::kTop, {0, -30}, {boxSize.x, 110}},
            {1.0f, 0.82f, 0.2f, 1.0f});
    // A dialogue starts hidden; whoever holds the out handle activates it when it is needed.
    dim.sceneObject().setActive(false);
    return box.sceneObject();
}

/// Keys and pad buttons that work a control as a finger would.
void bind(Component& control, std::vector<std::string> keys, bool hold = false) {
    // The binding sits on the control's own object, beside the button it works. With hold left
    // false it is meant for a plain press; controls that need both a down and an up pass true.
    control.sceneObject().addComponent<KeyBinding>(std::move(keys), hold);
}
/// The player's action works the control, with whatever keys the player bound to it.
void bindAction(Component& control, const char* action, bool hold = false) {
    // No keys are named here, just the action, so the key list stays empty. A fixed list would tie
    // the control to keys the player may have changed.
    control.sceneObject().addComponent<KeyBinding>(action, std::vector<std::string>{}, hold);
}

/// The keys, as the help panel lists them (the defaults; the controls screen rebinds them).
constexpr const char* kKeyHelp =
    "W / Up  accelerate        S / Down  brake, reverse when stopped\n"
    "A D / Left Right  steer    Space  handbrake    E / Q  shift (manual)    V  reverse gear\n"
    "H  horn     L  head lights     Z / C  indicators     X  hazard lights\n"
    "I  start the engine     P / Esc  pause (controls screen there)     F1  this help     F3  frame time\n"
    "Dialogues: arrows move, Enter presses    R  restart    M  menu\n"
    "           D  double reward    K  skip level\n"
    "Gamepad: stick steers, triggers drive, A handbrake, Start pauses, B horn, X lights";

} // namespace

// The controller and the input panel must exist before this call, because their addresses and
// members are wired into the controls. The controller's fields for labels, lamps, hints and
// dialogues are filled along the way, so it should not use them before this returns.
GameplayHud buildGameplayHud(Scene& s, GameControllerScript& gc, VehicleInputPanel& controls) {
    GameplayHud hud;
    // Handlers capture these handles instead of the plain references, and ask for the pointer at
    // each press. When the handle yields null the press does nothing.
    Ref<GameControllerScript> c(gc);
    Ref<VehicleInputPanel> pads(controls);
    // Turns a controller method without arguments into a click handler. The inner lambda copies
    // both the handle and the method pointer, so it stays valid after this function has returned.
    const auto call = [c](void (GameControllerScript::*fn)()) {
        return [c, fn] {
            if (GameControllerScript* g = c.get()) (g->*fn)();
        };
    };
    // The same for methods that take a number, which is fixed when the button is built. That lets
    // several buttons share one method: Resume, Restart and Menu all call pauseElements, with 2, 1
    // and 0.
    const auto callWith = [c](void (GameControllerScript::*fn)(int), int arg) {
        return [c, fn, arg] {
            if (GameControllerScript* g = c.get()) (g->*fn)(arg);
        };
    };

    // The gearbox mode and control scheme the player chose, for this level.
    restoreDrivingSettings(s.engine());

    // Heads-up display. Its arrow keys drive, so the keyboard focus stays off it.
    SceneObject& hudCanvas = uiCanvas(s, "HUD", 0);
    hudCanvas.getComponent<Canvas>()->keyboardNavigation = false;
    hud.root = &hudCanvas;
    bindAction(uiButton(s, hudCanvas, "PauseButton", "", {ui::kTopLeft, ui::kTopLeft, {30, -30}, {120, 120}},
                        call(&GameControllerScript::pauseGame), "pause", ui::kRoundButton),
               "pause");
    Text& level = uiLabel(s, hudCanvas, "LevelNumber", "Level 1", 54, {ui::kTopLeft, ui::kTopLeft, {175, -50}, {420, 80}});
    level.alignment = TextAnchor::MiddleLeft;
    // The controller keeps this pointer to replace the starting text with the real level name.
    gc.levelNumber = &level;

    // Indicator and head-light lamps of the dashboard, shown by the vehicle's lights.
    const auto lamp = [&](const char* name, const char* sprite, float x, const Vec4& color) {
        // Builds one lamp, dark at first, and returns a handle to its object for the controller to
        // switch. Lamps are 110 wide and placed 170 apart, from -170 to 340, which leaves 60
        // between neighbours. They take no touches, as they only display.
        Image& img = uiPanel(s, hudCanvas, name, {ui::kTop, ui::kTop, {x, -40}, {110, 90}}, color, sprite);
        img.raycastTarget = false;
        img.sceneObject().setActive(false);
        return Ref<SceneObject>(&img.sceneObject());
    };
    gc.leftIndImage = lamp("LeftIndicatorLamp", "arrow_left", -170, kIndicatorGreen);
    gc.doubleIndImage = lamp("HazardLamp", "hazard", 0, {1.0f, 0.55f, 0.1f, 1.0f});
    gc.rightIndImage = lamp("RightIndicatorLamp", "arrow_right", 170, kIndicatorGreen);
    gc.fullLightImage = lamp("HeadLightLamp", "headlight", 340, kLightBlue);

    // The parking bar fills while the vehicle settles in a bay.
    Image& bar = uiPanel(s, hudCanvas, "ParkingBar", {ui::kTop, ui::kTop, {0, -150}, {640, 46}}, ui::kPanelColor, "bar");
    // Centred in the bar and smaller than it: 620 by 30 inside 640 by 46 leaves a border of 10 at
    // the sides and 8 above and below.
    Image& fill = uiPanel(s, bar.sceneObject(), "Fill", {ui::kCenter, ui::kCenter, {0, 0}, {620, 30}},
                          {0.3f, 0.9f, 0.35f, 1.0f}, "bar");
    // Filled mode makes fillAmount decide how much of the image is drawn, so progress needs no
    // resizing. Zero starts the bar empty.
    fill.type = Image::Type::Filled;
    fill.fillAmount = 0.0f;
    bar.sceneObject().setActive(false);
    // The controller needs both parts: the bar's object to show or hide the whole thing, and the
    // fill image to set the progress.
    gc.parkingBar = &bar.sceneObject();
    gc.parkingBarFill = &fill;

    Image& reverse = uiPanel(s, hudCanvas, "ReverseHint", {ui::kCenter, ui::kCenter, {0, 180}, {860, 120}}, ui::kPanelColor, "panel");
    uiLabel(s, reverse.sceneObject(), "Text", "Reverse into the spot!", 60, {ui::kCenter, ui::kCenter, {0, 0}, {840, 110}},
            {1.0f, 0.85f, 0.25f, 1.0f});
    reverse.sceneObject().setActive(false);
    // The hint stays inactive until it is switched on through this field; its label is a child and
    // follows it.
    gc.reverseIndication = &reverse.sceneObject();

    Image& offline = uiPanel(s, hudCanvas, "NoInternet", {ui::kCenter, ui::kCenter, {0, 0}, {860, 140}}, ui::kRed, "panel");
    uiLabel(s, offline.sceneObject(), "Text", "No internet connection", 60, {ui::kCenter, ui::kCenter, {0, 0}, {840, 130}});
    offline.sceneObject().setActive(false);
    gc.NoInternetCanvas = &offline.sceneObject();

    // Driving: steering on the left, pedals on the right, as on a phone held sideways.
    const auto hold = [&](const char* name, const char* label, const char* sprite, const UiPlace& at, bool VehicleInputPanel::*held,
                          const Vec4& color) {
        // The member pointer picks which flag of the input panel this control owns. Pressing sets
        // it and releasing clears it, so the flag follows the finger, and one helper serves
        // steering, gas, brake and handbrake.
        EventTriggButton& b = uiHoldButton(s, hudCanvas, name, label, at, sprite, color);
        b.mOnDown.add([pads, held] {
            if (VehicleInputPanel* p = pads.get()) p->*held = true;
        });
        b.mOnUp.add([pads, held] {
            if (VehicleInputPanel* p = pads.get()) p->*held = false;
        });
        // A plain return of b would make the lambda return a copy, and handlers added to that copy
        // would miss the real button. The reference wrapper avoids this, which is why callers
        // write get() or bind the result to a reference.
        return std::ref(b);
    };
    // This component gathers the driving widgets created below. Its fields are filled one by one
    // as the widgets appear, so it is complete only near the end of the gear section.
    auto& driving = hudCanvas.addComponent<DrivingHud>();
    driving.panel = pads;
    driving.dashboard = &hudCanvas.addComponent<VehicleDashboard>();
    // Both steering buttons go into one list so they can be switched together. They share the
    // lower left corner with the wheel and the tilt hint, which start inactive because the three
    // would overlap.
    driving.steerButtons.emplace_back(&hold("SteerLeft", "", "steer_left", {ui::kBottomLeft, ui::kBottomLeft, {40, 40}, {210, 210}},
                                            &VehicleInputPanel::steerLeftHeld, ui::kRoundButton).get().sceneObject());
    driving.steerButtons.emplace_back(&hold("SteerRight", "", "steer_right", {ui::kBottomLeft, ui::kBottomLeft, {280, 40}, {210, 210}},
                                            &VehicleInputPanel::steerRightHeld, ui::kRoundButton).get().sceneObject());
    // The gas pedal covers 40 to 230 from the right edge and the brake 260 to 450, so a gap of 30
    // keeps a thumb from pressing both.
    hold("GasPedal", "GAS", "pedal", {ui::kBottomRight, ui::kBottomRight, {-40, 40}, {190, 320}},
         &VehicleInputPanel::gasHeld, {0.25f, 0.6f, 0.3f, 0.9f});
    EventTriggButton& brake = hold("BrakePedal", "BRAKE", "pedal", {ui::kBottomRight, ui::kBottomRight, {-260, 40}, {190, 240}},
                                   &VehicleInputPanel::brakeHeld, {0.7f, 0.2f, 0.18f, 0.9f});
    // This comes on top of the handlers that hold() attached, so one press sets the brake flag,
    // plays the sound and starts the assist below.
    brake.mOnDown.add(callWith(&GameControllerScript::playSound, 1));
    // Brake assist: held, the brake pulls a moving vehicle to a stop.
    Ref<BrakeButton> assist(brake.sceneObject().addComponent<BrakeButton>());
    brake.mOnDown.add([assist] {
        if (BrakeButton* b = assist.get()) b->StartBrake();
    });
    // The release has to be paired with the press above, otherwise the assist would never be told
    // that the brake was let go.
    brake.mOnUp.add([assist] {
        if (BrakeButton* b = assist.get()) b->EndBrake();
    });
    hold("HandbrakeButton", "", "handbrake", {ui::kBottomLeft, ui::kBottomLeft, {520, 40}, {190, 190}},
         &VehicleInputPanel::handbrakeHeld, {0.55f, 0.16f, 0.14f, 0.85f});

    // The steering wheel scheme: a wheel dragged round where the steering buttons are.
    Image& wheelImg = uiPanel(s, hudCanvas, "SteeringWheel", {ui::kBottomLeft, ui::kBottomLeft, {90, 12}, {272, 272}},
                              {1.0f, 1.0f, 1.0f, 0.85f}, "wheel");
    // The wheel works on the same input panel as the buttons it replaces, so the vehicle side
    // needs no separate path for it.
    auto& wheel = wheelImg.sceneObject().addComponent<SteeringWheelControl>();
    wheel.panel = pads;
    Image& wheelMark = uiPanel(s, wheelImg.sceneObject(), "Marker", {ui::kCenter, ui::kCenter, {0, 112}, {44, 44}},
                               {1.0f, 0.7f, 0.1f, 1.0f}, "button");
    // The marker lies on top of the wheel, so it must not catch the touch; a drag that begins on
    // it should reach the wheel underneath.
    wheelMark.raycastTarget = false;
    wheel.marker = wheelMark.sceneObject().getComponent<RectTransform>();
    // Has to match the marker's starting offset of 112 above the centre, or the marker would jump
    // when it is first placed. The wheel's radius is 136, and a marker of 44 reaches 112 + 22 =
    // 134, just inside the rim.
    wheel.markerRadius = 112.0f;
    wheelImg.sceneObject().setActive(false);
    driving.steeringWheel = &wheelImg.sceneObject();
    Image& tiltHint = uiPanel(s, hudCanvas, "TiltHint", {ui::kBottomLeft, ui::kBottomLeft, {40, 40}, {300, 150}}, ui::kPanelColor, "panel");
    tiltHint.raycastTarget = false;
    uiPanel(s, tiltHint.sceneObject(), "Icon", {ui::kLeft, ui::kLeft, {15, 0}, {110, 110}}, ui::kLightText, "tilt").raycastTarget = false;
    uiLabel(s, tiltHint.sceneObject(), "Text", "Tilt to steer", 36, {ui::kRight, ui::kRight, {-10, 0}, {170, 140}});
    tiltHint.sceneObject().setActive(false);
    driving.tiltHint = &tiltHint.sceneObject();

    // Speed and gear, big enough to read on a phone at a glance, between the steering and the pedals.
    Image& speedo = uiPanel(s, hudCanvas, "Speedometer", {ui::kBottom, ui::kBottom, {0, 20}, {400, 180}}, ui::kPanelColor, "panel");
    speedo.raycastTarget = false;
    // Speed fills the left side up to 10 + 230 = 240, and the gear box begins at 400 - 14 - 130 =
    // 256, so a three-digit speed has its own room.
    driving.speedText = &uiLabel(s, speedo.sceneObject(), "Speed", "0", 100, {ui::kLeft, ui::kLeft, {10, 14}, {230, 120}});
    uiLabel(s, speedo.sceneObject(), "Unit", "km/h", 34, {ui::kLeft, ui::kLeft, {10, -58}, {230, 44}}, {0.8f, 0.85f, 0.9f, 1.0f});
    Image& gearBox = uiPanel(s, speedo.sceneObject(), "GearBox", {ui::kRight, ui::kRight, {-14, 0}, {130, 150}},
                             {0.02f, 0.03f, 0.05f, 0.9f}, "panel");
    gearBox.raycastTarget = false;
    Text& gearText = uiLabel(s, gearBox.sceneObject(), "Gear", "N", 100, {ui::kCenter, ui::kCenter, {0, 0}, {130, 150}},
                             {1.0f, 0.8f, 0.2f, 1.0f});
    // This one label has two holders: the driving HUD here and the manual gearbox control further
    // down. Replacing it means updating both.
    driving.gearText = &gearText;

    // The forward / reverse shifter of the semi-automatic gearbox, above the reverse button.
    const UiPlace gearSpot{ui::kBottomRight, ui::kBottomRight, {-490, 200}, {160, 380}};
    // Created without a click handler, since the GearButton that the click must reach is added to
    // this same object afterwards. The handler follows once that component exists.
    Button& shifterButton = uiButton(s, hudCanvas, "GearShifter", "", gearSpot, nullptr, "", ui::kRoundButton);
    SceneObject& shifterObj = shifterButton.sceneObject();
    auto& gearButton = shifterObj.addComponent<GearButton>();
    // The event is looked up by name, and the engine button below asks for the same one, so both
    // hear of an engine start. Only the address is kept, so the asset must outlive this HUD.
    gearButton.listener.Event = &s.engine().assets().get<GameEvent>("engineStartedEvent");
    gearButton.button = &shifterObj.addComponent<VehicleGearButton>();
    uiLabel(s, shifterObj, "Forward", "D", 52, {ui::kTop, ui::kTop, {0, -6}, {150, 64}}, {0.6f, 1.0f, 0.6f, 1.0f});
    uiLabel(s, shifterObj, "Reverse", "R", 52, {ui::kBottom, ui::kBottom, {0, 6}, {150, 64}}, {1.0f, 0.6f, 0.6f, 1.0f});
    Image& track = uiPanel(s, shifterObj, "Track", {ui::kCenter, ui::kCenter, {0, 0}, {36, 150}}, {0.0f, 0.0f, 0.0f, 0.6f}, "bar");
    track.raycastTarget = false;
    auto& slider = track.sceneObject().addComponent<Slider>();
    // The direction has to agree with the labels: the slider starts at the top, next to D, and
    // ends at the bottom, next to R.
    slider.direction = UiDirection::TopToBottom;
    slider.interactable = false; // the button around it takes the press; the slider only shows
    Image& knob = uiPanel(s, track.sceneObject(), "Handle", {ui::kCenter, ui::kCenter, {0, 0}, {90, 60}}, {0, 1, 0, 1}, "button");
    knob.raycastTarget = false;
    // The slider moves the knob through this rectangle, while gearHandle below gives the gear
    // button the knob's image.
    slider.handleRect = knob.sceneObject().getComponent<RectTransform>();
    gearButton.scrollbar = &slider;
    gearButton.gearHandle = &knob;
    Ref<GearButton> gearRef(gearButton);
    shifterButton.onClick.add([gearRef] {
        if (GearButton* g = gearRef.get()) g->ClickButton();
    });
    // Hidden at first because it occupies the same gearSpot as the manual panel; the two must not
    // be usable together.
    shifterObj.setActive(false);
    driving.shifter = &shifterObj;

    // The manual gear panel: shift up, the gear stick, shift down. Faded out and untouchable while the
    // gearbox shifts by itself.
    Image& manual = uiPanel(s, hudCanvas, "ManualGearPanel", gearSpot, ui::kPanelColor, "panel");
    manual.raycastTarget = false;
    auto& manualGroup = manual.sceneObject().addComponent<CanvasGroup>();
    // Shifting is a single step per press, so these buttons call a method instead of setting a
    // held flag.
    uiButton(s, manual.sceneObject(), "ShiftUpButton", "+", {ui::kTop, ui::kTop, {0, -8}, {144, 96}}, [pads] {
        if (VehicleInputPanel* p = pads.get()) p->shiftUp();
    }, "", ui::kRoundButton);
    uiButton(s, manual.sceneObject(), "ShiftDownButton", "-", {ui::kBottom, ui::kBottom, {0, 8}, {144, 96}}, [pads] {
        if (VehicleInputPanel* p = pads.get()) p->shiftDown();
    }, "", ui::kRoundButton);
    // The panel is 380 high and each shift button takes 8 + 96 = 104 from its end, leaving 172
    // between them. The gate of 150 fits there with 11 to spare on either side.
    Image& gate = uiPanel(s, manual.sceneObject(), "Gate", {ui::kCenter, ui::kCenter, {0, 0}, {150, 150}},
                          {0.75f, 0.78f, 0.82f, 0.9f}, "gear_manual");
    gate.raycastTarget = false;
    Image& stick = uiPanel(s, gate.sceneObject(), "Stick", {ui::kCenter, ui::kCenter, {0, 0}, {40, 40}}, {1.0f, 0.8f, 0.2f, 1.0f}, "button");
    stick.raycastTarget = false;
    auto& stickControl = manual.sceneObject().addComponent<GearboxController>();
    stickControl.gearLabel = &gearText;
    // The group covers the panel with both shift buttons and the stick, so one change of it
    // affects them all.
    stickControl.canvasGroup = &manualGroup;
    stickControl.stickKnob = stick.sceneObject().getComponent<RectTransform>();

    // Vehicle buttons.
    const float row = 290;
    // The row starts at 290 to clear what lies below: the steering buttons end at 40 + 210 = 250
    // and the wheel at 12 + 272 = 284. Making either taller means raising the row.
    bindAction(uiButton(s, hudCanvas, "LeftIndicatorButton", "", {ui::kBottomLeft, ui::kBottomLeft, {40, row}, {130, 130}},
                        call(&GameControllerScript::leftInd), "arrow_left", ui::kRoundButton),
               "indicator_left");
    bindAction(uiButton(s, hudCanvas, "HazardButton", "", {ui::kBottomLeft, ui::kBottomLeft, {190, row}, {130, 130}},
                        call(&GameControllerScript::doubleInd), "hazard", ui::kRoundButton),
               "hazard");
    bindAction(uiButton(s, hudCanvas, "RightIndicatorButton", "", {ui::kBottomLeft, ui::kBottomLeft, {340, row}, {130, 130}},
                        call(&GameControllerScript::rightInd), "arrow_right", ui::kRoundButton),
               "indicator_right");
    // Sits at 390 because the gas pedal beneath ends at 40 + 320 = 360.
    bindAction(uiButton(s, hudCanvas, "LightsButton", "", {ui::kBottomRight, ui::kBottomRight, {-40, 390}, {130, 130}},
                        call(&GameControllerScript::frontLights), "headlight", ui::kRoundButton),
               "lights");
    EventTriggButton& horn = uiHoldButton(s, hudCanvas, "HornButton", "", {ui::kBottomRight, ui::kBottomRight, {-190, 390}, {130, 130}},
                                          "horn", ui::kRoundButton);
    // The controller's playSound takes a number for the sound; the brake pedal passes 1 and the
    // horn 3.
    horn.mOnDown.add(callWith(&GameControllerScript::playSound, 3));
    // Hold is true because this is a hold button: its sound hangs on the down event, not on a
    // click.
    bindAction(horn, "horn", true);
    // "R" puts the vehicle in reverse (and back into first); the beeper sounds by itself in reverse.
    bindAction(uiButton(s, hudCanvas, "ReverseButton", "R", {ui::kBottomRight, ui::kBottomRight, {-480, 40}, {130, 130}},
                        [pads] {
                            if (VehicleInputPanel* p = pads.get()) p->toggleReverse();
                        },
                        "", ui::kRoundButton),
               "reverse");
    Button& engineButton = uiButton(s, hudCanvas, "EngineButton", "ENGINE", {ui::kBottomRight, ui::kBottomRight, {-340, 390}, {130, 130}},
                                    call(&GameControllerScript::toggleEngine), "engine", ui::kRoundButton);
    bindAction(engineButton, "engine");
    auto& engineMark = engineButton.sceneObject().addComponent<EngineButton>();
    engineMark.listener.Event = &s.engine().assets().get<GameEvent>("engineStartedEvent");
    Ref<EngineButton> engineRef(engineMark);
    // A second click handler beside toggleEngine, which was attached when the button was made: the
    // controller switches the engine, and this component handles the press for the button itself.
    engineButton.onClick.add([engineRef] {
        if (EngineButton* e = engineRef.get()) e->GetPressed();
    });

    // The camera action: the chase camera steps back for a wider view, and in again.
    Engine* eng = &s.engine();
    // The handler has to remember its state between presses. Shared ownership lets copies of the
    // handler see the same flag, and lets a const lambda change it, which a captured bool would
    // not allow.
    auto far = std::make_shared<bool>(false);
    bindAction(uiButton(s, hudCanvas, "CameraButton", "", {ui::kTopRight, ui::kTopRight, {-30, -280}, {90, 90}},
                        [eng, far] {
                            // The camera is searched for at each press, so one created or replaced
                            // after the HUD still works. Without a camera the handler returns
                            // before the flag flips, so flag and view stay in step.
                            VehicleCamera* cam = eng->findObjectOfType<VehicleCamera>();
                            if (!cam) return;
                            // Scales the current values instead of setting fixed ones, so each
                            // camera keeps its own proportions. A distance of 10 becomes 16 on the
                            // first press and returns to 10 on the second, when the inverse factor
                            // applies.
                            const float k = *far ? 1.0f / 1.6f : 1.6f;
                            cam->config.distance *= k;
                            cam->config.height *= k;
                            *far = !*far;
                        },
                        "eye", ui::kRoundButton),
               "camera");

    // The key map, shown and hidden with F1 or its button.
    Image& help = uiPanel(s, hudCanvas, "HelpPanel", {ui::kCenter, ui::kCenter, {0, 60}, {1500, 520}}, ui::kPanelColor, "panel");
    Text& helpText = uiLabel(s, help.sceneObject(), "Keys", kKeyHelp, 34, {ui::kCenter, ui::kCenter, {0, 0}, {1440, 480}});
    helpText.alignment = TextAnchor::MiddleLeft;
    help.sceneObject().setActive(false);
    Ref<SceneObject> helpRef(&help.sceneObject());
    // F3 shows the frame-time readout.
    auto& frameTime = hudCanvas.addComponent<FPSDisplay>();
    // The component itself is switched, not its object, because it sits on the HUD canvas and
    // deactivating that would hide the whole HUD.
    frameTime.setEnabled(false);
    Ref<FPSDisplay> frameTimeRef(frameTime);
    // A key binding needs a control to work, and this readout has no visible button. One
    // transparent pixel in the corner carries F3.
    Button& frameTimeButton = uiButton(s, hudCanvas, "FrameTimeButton", "", {ui::kTopLeft, ui::kTopLeft, {0, 0}, {1, 1}},
                                       [frameTimeRef] {
                                           if (frameTimeRef) frameTimeRef->setEnabled(!frameTimeRef->enabled());
                                       },
                                       "", {0, 0, 0, 0});
    bind(frameTimeButton, {"F3"});
    bind(uiButton(s, hudCanvas, "HelpButton", "?", {ui::kTopRight, ui::kTopRight, {-30, -170}, {90, 90}},
                  [helpRef] {
                      // Toggles from the panel's own flag, so F1 and the button always reverse
                      // what was last set, with no extra state to keep.
                      if (helpRef) helpRef->setActive(!helpRef->activeSelf());
                  },
                  "", ui::kRoundButton),
         {"F1"});

    // The parking canvas: chances, the precision hint and the frame of the top-down view.
    SceneObject& parkingCanvas = uiCanvas(s, "ParkingCanvas", 1);
    hud.parkingCanvas = parkingCanvas.getComponent<Canvas>();
    // Two switches guard what is shown here: the canvas as a whole, and the active flag of each
    // child. Chances, hint and frame start inactive too, so enabling the canvas alone shows none
    // of them.
    parkingCanvas.getComponent<Canvas>()->setEnabled(false);
    Image& chances = uiPanel(s, parkingCanvas, "Chances", {ui::kTopRight, ui::kTopRight, {-30, -30}, {330, 120}}, ui::kPanelColor, "panel");
    uiLabel(s, chances.sceneObject(), "Caption", "Chances", 36, {ui::kTop, ui::kTop, {0, -8}, {320, 44}});
    // Returned to the caller as a separate pointer, since the count changes while the panel around
    // it is only shown or hidden.
    hud.chancesText = &uiLabel(s, chances.sceneObject(), "Count", "3/3", 54, {ui::kBottom, ui::kBottom, {0, 6}, {320, 64}},
                               {1.0f, 0.85f, 0.25f, 1.0f});
    chances.sceneObject().setActive(false);
    hud.chancesGO = &chances.sceneObject();
    Image& precision = uiPanel(s, parkingCanvas, "PrecisionHint", {ui::kCenter, ui::kCenter, {0, 320}, {900, 110}}, ui::kPanelColor, "panel");
    uiLabel(s, precision.sceneObject(), "Text", "Line up straight with the bay", 52, {ui::kCenter, ui::kCenter, {0, 0}, {880, 100}},
            {1.0f, 0.85f, 0.25f, 1.0f});
    precision.sceneObject().setActive(false);
    hud.precisionParking = &precision.sceneObject();
    // Frames the top-down parking camera, whose view fills the frame. On the left, between the pause
    // button with the level's name above and the indicator buttons below: that band stays free on
    // screens from 4:3 to 21:9, while the right side holds the chances, the help button and the pedals.
    Image& frame = uiPanel(s, parkingCanvas, "TopViewFrame", {ui::kBottomLeft, ui::kBottomLeft, {30, 435}, {360, 340}},
                           {1.0f, 1.0f, 1.0f, 0.9f}, "frame");
    frame.raycastTarget = false;
    frame.sceneObject().setActive(false);
    hud.topViewFrame = &frame.sceneObject();

    // Dialogues.
    SceneObject& panels = uiCanvas(s, "Dialogues", 10);
    // The canvas numbers rise from 0 for the HUD through 1 for parking and 10 for dialogues to 20
    // for loading, which keeps a dialogue above the driving controls and the loading screen above
    // everything.
    SceneObject& pause = dialogue(s, panels, "PauseDialogue", "PAUSED", gc.pauseDialogue);
    Button& resume = uiButton(s, pause, "ResumeButton", "Resume", {ui::kCenter, ui::kCenter, {0, 110}, {520, 110}},
                              callWith(&GameControllerScript::pauseElements, 2));
    // Return, R, M and some pad buttons are used again in the other two dialogues with other
    // results, so no two dialogues should be active at once.
    bind(resume, {"Return", "P", "Escape", "PadStart", "PadA", "PadB"});
    // Marks the button on which arrow-key movement begins; the harmless choice gets it here.
    resume.defaultFocus = true;
    bind(uiButton(s, pause, "RestartButton", "Restart", {ui::kCenter, ui::kCenter, {0, -20}, {520, 110}},
                  callWith(&GameControllerScript::pauseElements, 1)),
         {"R"});
    bind(uiButton(s, pause, "MenuButton", "Menu", {ui::kCenter, ui::kCenter, {0, -150}, {520, 110}},
                  callWith(&GameControllerScript::pauseElements, 0)),
         {"M", "PadBack"});
    Button& sound = uiButton(s, pause, "SoundButton", "", {ui::kBottomLeft, ui::kBottomLeft, {40, 30}, {120, 120}},
                             call(&GameControllerScript::switchSoundStatus), "", ui::kRoundButton);
    // The on and off icons lie exactly on top of each other in the button. Neither is hidden here,
    // so the controller has to pick the one that matches the setting; the music pair works the
    // same way.
    gc.soundOn = &uiPanel(s, sound.sceneObject(), "SoundOn", {ui::kCenter, ui::kCenter, {0, 0}, {80, 80}}, ui::kLightText, "sound_on").sceneObject();
    gc.soundOff = &uiPanel(s, sound.sceneObject(), "SoundOff", {ui::kCenter, ui::kCenter, {0, 0}, {80, 80}}, ui::kLightText, "sound_off").sceneObject();
    Button& music = uiButton(s, pause, "MusicButton", "", {ui::kBottomRight, ui::kBottomRight, {-40, 30}, {120, 120}},
                             call(&GameControllerScript::switchMusicStatus), "", ui::kRoundButton);
    gc.musicOn = &uiPanel(s, music.sceneObject(), "MusicOn", {ui::kCenter, ui::kCenter, {0, 0}, {80, 80}}, ui::kLightText, "music_on").sceneObject();
    gc.musicOff = &uiPanel(s, music.sceneObject(), "MusicOff", {ui::kCenter, ui::kCenter, {0, 0}, {80, 80}}, ui::kLightText, "music_off").sceneObject();
    // The icons cover the middle of their buttons, so they must let touches through or a press
    // there would miss the button.
    for (Image* icon : {gc.soundOn->getComponent<Image>(), gc.soundOff->getComponent<Image>(), gc.musicOn->getComponent<Image>(),
                        gc.musicOff->getComponent<Image>()})
        icon->raycastTarget = false;
    // The gearbox, steering scheme and keys can be changed without leaving the level.
    Ref<SceneObject> controlsPanel(&buildControlsPanel(s, *gc.pauseDialogue));
    // The controls panel is built on the pause dialogue, which is why that dialogue had to come
    // first. Hiding the dialogue leaves the panel's own flag set, so without this reset it would
    // reappear with the next pause.
    resume.onClick.add([controlsPanel] {
        if (SceneObject* o = controlsPanel.get()) o->setActive(false); // the next pause opens on the dialogue
    });
    uiButton(s, pause, "ControlsButton", "Controls", {ui::kBottom, ui::kBottom, {0, 20}, {320, 90}}, [controlsPanel] {
        if (SceneObject* o = controlsPanel.get()) o->setActive(true);
    }, "", ui::kRoundButton);

    // Larger than the default box to hold three buttons in a row. Their centres are 310 apart and
    // each is 280 wide, so the row spans 900 of the 1000 with gaps of 30.
    SceneObject& clear = dialogue(s, panels, "LevelClearDialogue", "LEVEL COMPLETE", gc.levelClearDialogue, {1000, 700});
    uiLabel(s, clear, "RewardCaption", "Reward", 40, {ui::kCenter, ui::kCenter, {0, 170}, {600, 50}});
    gc.levelClearScore = &uiLabel(s, clear, "Reward", "0", 72, {ui::kCenter, ui::kCenter, {0, 100}, {600, 90}},
                                  {0.55f, 1.0f, 0.5f, 1.0f});
    Button& doubleReward = uiButton(s, clear, "DoubleRewardButton", "Double reward", {ui::kCenter, ui::kCenter, {0, -30}, {620, 110}},
                                    call(&GameControllerScript::DoubleReward), "video", {0.3f, 0.7f, 0.35f, 1.0f});
    bind(doubleReward, {"D"});
    // The controller gets the object as well as the click, so it can show or hide the offer.
    gc.doubleRewardButton = &doubleReward.sceneObject();
    bind(uiButton(s, clear, "MenuButton", "Menu", {ui::kBottom, ui::kBottom, {-310, 50}, {280, 110}},
                  callWith(&GameControllerScript::levelClearMenu, 0)),
         {"M", "PadBack"});
    bind(uiButton(s, clear, "ReplayButton", "Replay", {ui::kBottom, ui::kBottom, {0, 50}, {280, 110}},
                  callWith(&GameControllerScript::levelClearMenu, 1)),
         {"R"});
    // The argument of levelClearMenu selects the outcome: 0 for the menu, 1 for a replay, 2 for
    // the next level. Zero means the menu in pauseElements and gameOverMenu too.
    Button& next = uiButton(s, clear, "NextButton", "Next", {ui::kBottom, ui::kBottom, {310, 50}, {280, 110}},
                            callWith(&GameControllerScript::levelClearMenu, 2));
    bind(next, {"Return", "PadA"});
    next.defaultFocus = true;

    SceneObject& over = dialogue(s, panels, "GameOverDialogue", "LEVEL FAILED", gc.gameOverDialogue);
    Button& retry = uiButton(s, over, "RetryButton", "Retry", {ui::kCenter, ui::kCenter, {0, 80}, {520, 110}},
                             callWith(&GameControllerScript::gameOverMenu, 1));
    bind(retry, {"Return", "R", "PadA"});
    retry.defaultFocus = true;
    // Skipping goes through its own controller method and not through gameOverMenu, whose numbers
    // here cover only the menu and a retry.
    bind(uiButton(s, over, "SkipLevelButton", "Skip level", {ui::kCenter, ui::kCenter, {0, -50}, {520, 110}},
                  call(&GameControllerScript::CallSkipLevelAd), "video", {0.3f, 0.7f, 0.35f, 1.0f}),
         {"K"});
    bind(uiButton(s, over, "MenuButton", "Menu", {ui::kCenter, ui::kCenter, {0, -180}, {520, 110}},
                  callWith(&GameControllerScript::gameOverMenu, 0)),
         {"M", "PadBack"});

    SceneObject& loadingCanvas = uiCanvas(s, "LoadingCanvas", 20);
    Image& loading = uiFullPanel(s, loadingCanvas, "LoadingScreen", {0.06f, 0.08f, 0.12f, 1.0f});
    uiLabel(s, loading.sceneObject(), "Title", "HEAVY HAUL", 120, {ui::kCenter, ui::kCenter, {0, 80}, {1400, 160}},
            {1.0f, 0.78f, 0.15f, 1.0f});
    uiLabel(s, loading.sceneObject(), "Loading", "Loading...", 56, {ui::kCenter, ui::kCenter, {0, -60}, {800, 80}});
    // Unlike the dialogues, this screen is left active. It is opaque and covers the interface from
    // the start, until it is hidden through this field.
    gc.loadingScreen = &loading.sceneObject();

    auto& visibility = hudCanvas.addComponent<HeadsUpDisplay>();
    // A plain pointer, not a Ref, so the controller must live at least as long as this component.
    visibility.gameController = &gc;
    visibility.hud = hudCanvas.getComponent<Canvas>();
    // The level's instructions, under the top bar for the first seconds of play.
    Image& note = uiPanel(s, hudCanvas, "InstructionsPanel", {ui::kTop, ui::kTop, {0, -160}, {1250, 96}}, ui::kPanelColor);
    note.raycastTarget = false;
    Text& noteText = uiLabel(s, note.sceneObject(), "Text", "", 34, {ui::kCenter, ui::kCenter, {0, 0}, {1210, 90}});
    // Attached to the canvas and not to the note, so that it does not go inactive together with
    // the panel it has to show.
    auto& instructions = hudCanvas.addComponent<LevelInstructions>();
    instructions.panel = &note.sceneObject();
    instructions.text = &noteText;
    note.sceneObject().setActive(false);
    hud.instructions = &instructions;
    // The struct is returned by value, but it holds handles to objects the scene owns; they are of
    // use only while this scene is loaded.
    return hud;
}

} // namespace hh
