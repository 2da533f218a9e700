#include "scenes/gameplay_hud.h"

#include "events/event_trigg_button.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/heads_up_display.h"
#include "progress/settings_button_ppf.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "scenes/ui_kit.h"

namespace hh {

namespace {

const Vec4 kIndicatorGreen{0.2f, 0.95f, 0.3f, 1.0f};
const Vec4 kLightBlue{0.35f, 0.7f, 1.0f, 1.0f};

/// A dimmed full-screen panel with a centred box and a title; returns the box.
SceneObject& dialogue(Scene& s, SceneObject& canvas, const std::string& name, const std::string& title,
                      Ref<SceneObject>& out, Vec2 boxSize = {900, 640}) {
    Image& dim = uiFullPanel(s, canvas, name, {0.0f, 0.0f, 0.0f, 0.6f});
    out = &dim.sceneObject();
    Image& box = uiPanel(s, dim.sceneObject(), "Box", {ui::kCenter, ui::kCenter, {0, 0}, boxSize}, ui::kPanelColor, "panel");
    uiLabel(s, box.sceneObject(), "Title", title, 72, {ui::kTop, ui::kTop, {0, -30}, {boxSize.x, 110}},
            {1.0f, 0.82f, 0.2f, 1.0f});
    dim.sceneObject().setActive(false);
    return box.sceneObject();
}

/// Keys and pad buttons that work a control as a finger would.
void bind(Component& control, std::vector<std::string> keys, bool hold = false) {
    control.sceneObject().addComponent<KeyBinding>(std::move(keys), hold);
}

/// The keys, as the help panel lists them.
constexpr const char* kKeyHelp =
    "W / Up  accelerate        S / Down  brake, reverse when stopped\n"
    "A D / Left Right  steer    Space  handbrake    E / Q  shift (manual)\n"
    "H  horn     L  head lights     Z / C  indicators     X  hazard lights\n"
    "I  start the engine     P / Esc  pause     F1  this help     F3  frame time\n"
    "Dialogues: Enter  resume / next / retry    R  restart    M  menu\n"
    "           D  double reward    K  skip level\n"
    "Gamepad: stick steers, triggers drive, Start pauses, B horn, X lights";

} // namespace

GameplayHud buildGameplayHud(Scene& s, GameControllerScript& gc, VehicleInputPanel& controls) {
    GameplayHud hud;
    Ref<GameControllerScript> c(gc);
    Ref<VehicleInputPanel> pads(controls);
    const auto call = [c](void (GameControllerScript::*fn)()) {
        return [c, fn] {
            if (GameControllerScript* g = c.get()) (g->*fn)();
        };
    };
    const auto callWith = [c](void (GameControllerScript::*fn)(int), int arg) {
        return [c, fn, arg] {
            if (GameControllerScript* g = c.get()) (g->*fn)(arg);
        };
    };

    // Heads-up display.
    SceneObject& hudCanvas = uiCanvas(s, "HUD", 0);
    hud.root = &hudCanvas;
    bind(uiButton(s, hudCanvas, "PauseButton", "", {ui::kTopLeft, ui::kTopLeft, {30, -30}, {120, 120}},
                  call(&GameControllerScript::pauseGame), "pause", ui::kRoundButton),
         {"P", "Escape", "PadStart"});
    Text& level = uiLabel(s, hudCanvas, "LevelNumber", "Level 1", 54, {ui::kTopLeft, ui::kTopLeft, {175, -50}, {420, 80}});
    level.alignment = TextAnchor::MiddleLeft;
    gc.levelNumber = &level;

    // Indicator and head-light lamps of the dashboard, shown by the vehicle's lights.
    const auto lamp = [&](const char* name, const char* sprite, float x, const Vec4& color) {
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
    Image& fill = uiPanel(s, bar.sceneObject(), "Fill", {ui::kCenter, ui::kCenter, {0, 0}, {620, 30}},
                          {0.3f, 0.9f, 0.35f, 1.0f}, "bar");
    fill.type = Image::Type::Filled;
    fill.fillAmount = 0.0f;
    bar.sceneObject().setActive(false);
    gc.parkingBar = &bar.sceneObject();
    gc.parkingBarFill = &fill;

    Image& reverse = uiPanel(s, hudCanvas, "ReverseHint", {ui::kCenter, ui::kCenter, {0, 180}, {860, 120}}, ui::kPanelColor, "panel");
    uiLabel(s, reverse.sceneObject(), "Text", "Reverse into the spot!", 60, {ui::kCenter, ui::kCenter, {0, 0}, {840, 110}},
            {1.0f, 0.85f, 0.25f, 1.0f});
    reverse.sceneObject().setActive(false);
    gc.reverseIndication = &reverse.sceneObject();

    Image& offline = uiPanel(s, hudCanvas, "NoInternet", {ui::kCenter, ui::kCenter, {0, 0}, {860, 140}}, ui::kRed, "panel");
    uiLabel(s, offline.sceneObject(), "Text", "No internet connection", 60, {ui::kCenter, ui::kCenter, {0, 0}, {840, 130}});
    offline.sceneObject().setActive(false);
    gc.NoInternetCanvas = &offline.sceneObject();

    // Driving: steering on the left, pedals on the right, as on a phone held sideways.
    const auto hold = [&](const char* name, const char* label, const char* sprite, const UiPlace& at, bool VehicleInputPanel::*held,
                          const Vec4& color) {
        EventTriggButton& b = uiHoldButton(s, hudCanvas, name, label, at, sprite, color);
        b.mOnDown.add([pads, held] {
            if (VehicleInputPanel* p = pads.get()) p->*held = true;
        });
        b.mOnUp.add([pads, held] {
            if (VehicleInputPanel* p = pads.get()) p->*held = false;
        });
        return std::ref(b);
    };
    hold("SteerLeft", "", "steer_left", {ui::kBottomLeft, ui::kBottomLeft, {40, 40}, {210, 210}},
         &VehicleInputPanel::steerLeftHeld, ui::kRoundButton);
    hold("SteerRight", "", "steer_right", {ui::kBottomLeft, ui::kBottomLeft, {280, 40}, {210, 210}},
         &VehicleInputPanel::steerRightHeld, ui::kRoundButton);
    hold("GasPedal", "GAS", "pedal", {ui::kBottomRight, ui::kBottomRight, {-40, 40}, {190, 320}},
         &VehicleInputPanel::gasHeld, {0.25f, 0.6f, 0.3f, 0.9f});
    EventTriggButton& brake = hold("BrakePedal", "BRAKE", "pedal", {ui::kBottomRight, ui::kBottomRight, {-260, 40}, {190, 240}},
                                   &VehicleInputPanel::brakeHeld, {0.7f, 0.2f, 0.18f, 0.9f});
    brake.mOnDown.add(callWith(&GameControllerScript::playSound, 1));

    // Vehicle buttons.
    const float row = 290;
    bind(uiButton(s, hudCanvas, "LeftIndicatorButton", "", {ui::kBottomLeft, ui::kBottomLeft, {40, row}, {130, 130}},
                  call(&GameControllerScript::leftInd), "arrow_left", ui::kRoundButton),
         {"Z", "PadLeftshoulder"});
    bind(uiButton(s, hudCanvas, "HazardButton", "", {ui::kBottomLeft, ui::kBottomLeft, {190, row}, {130, 130}},
                  call(&GameControllerScript::doubleInd), "hazard", ui::kRoundButton),
         {"X", "PadDpup"});
    bind(uiButton(s, hudCanvas, "RightIndicatorButton", "", {ui::kBottomLeft, ui::kBottomLeft, {340, row}, {130, 130}},
                  call(&GameControllerScript::rightInd), "arrow_right", ui::kRoundButton),
         {"C", "PadRightshoulder"});
    bind(uiButton(s, hudCanvas, "LightsButton", "", {ui::kBottomRight, ui::kBottomRight, {-40, 390}, {130, 130}},
                  call(&GameControllerScript::frontLights), "headlight", ui::kRoundButton),
         {"L", "PadX"});
    EventTriggButton& horn = uiHoldButton(s, hudCanvas, "HornButton", "", {ui::kBottomRight, ui::kBottomRight, {-190, 390}, {130, 130}},
                                          "horn", ui::kRoundButton);
    horn.mOnDown.add(callWith(&GameControllerScript::playSound, 3));
    bind(horn, {"H", "PadB"}, true);
    // No key: the reverse beeper sounds by itself in reverse gear (engine sound), this button's sound is silent.
    uiButton(s, hudCanvas, "ReverseButton", "R", {ui::kBottomRight, ui::kBottomRight, {-480, 40}, {130, 130}},
             callWith(&GameControllerScript::playSound, 0), "", ui::kRoundButton);
    bind(uiButton(s, hudCanvas, "EngineButton", "ENGINE", {ui::kBottomRight, ui::kBottomRight, {-340, 390}, {130, 130}},
                  call(&GameControllerScript::toggleEngine), "engine", ui::kRoundButton),
         {"I", "PadY"});

    // The key map, shown and hidden with F1 or its button.
    Image& help = uiPanel(s, hudCanvas, "HelpPanel", {ui::kCenter, ui::kCenter, {0, 60}, {1500, 520}}, ui::kPanelColor, "panel");
    Text& helpText = uiLabel(s, help.sceneObject(), "Keys", kKeyHelp, 34, {ui::kCenter, ui::kCenter, {0, 0}, {1440, 480}});
    helpText.alignment = TextAnchor::MiddleLeft;
    help.sceneObject().setActive(false);
    Ref<SceneObject> helpRef(&help.sceneObject());
    // F3 shows the frame-time readout.
    auto& frameTime = hudCanvas.addComponent<FPSDisplay>();
    frameTime.setEnabled(false);
    Ref<FPSDisplay> frameTimeRef(frameTime);
    Button& frameTimeButton = uiButton(s, hudCanvas, "FrameTimeButton", "", {ui::kTopLeft, ui::kTopLeft, {0, 0}, {1, 1}},
                                       [frameTimeRef] {
                                           if (frameTimeRef) frameTimeRef->setEnabled(!frameTimeRef->enabled());
                                       },
                                       "", {0, 0, 0, 0});
    bind(frameTimeButton, {"F3"});
    bind(uiButton(s, hudCanvas, "HelpButton", "?", {ui::kTopRight, ui::kTopRight, {-30, -170}, {90, 90}},
                  [helpRef] {
                      if (helpRef) helpRef->setActive(!helpRef->activeSelf());
                  },
                  "", ui::kRoundButton),
         {"F1"});

    // The parking canvas: chances, the precision hint and the frame of the top-down view.
    SceneObject& parkingCanvas = uiCanvas(s, "ParkingCanvas", 1);
    hud.parkingCanvas = parkingCanvas.getComponent<Canvas>();
    parkingCanvas.getComponent<Canvas>()->setEnabled(false);
    Image& chances = uiPanel(s, parkingCanvas, "Chances", {ui::kTopRight, ui::kTopRight, {-30, -30}, {330, 120}}, ui::kPanelColor, "panel");
    uiLabel(s, chances.sceneObject(), "Caption", "Chances", 36, {ui::kTop, ui::kTop, {0, -8}, {320, 44}});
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
    SceneObject& pause = dialogue(s, panels, "PauseDialogue", "PAUSED", gc.pauseDialogue);
    bind(uiButton(s, pause, "ResumeButton", "Resume", {ui::kCenter, ui::kCenter, {0, 110}, {520, 110}},
                  callWith(&GameControllerScript::pauseElements, 2)),
         {"Return", "P", "Escape", "PadStart", "PadA"});
    bind(uiButton(s, pause, "RestartButton", "Restart", {ui::kCenter, ui::kCenter, {0, -20}, {520, 110}},
                  callWith(&GameControllerScript::pauseElements, 1)),
         {"R"});
    bind(uiButton(s, pause, "MenuButton", "Menu", {ui::kCenter, ui::kCenter, {0, -150}, {520, 110}},
                  callWith(&GameControllerScript::pauseElements, 0)),
         {"M", "PadBack"});
    Button& sound = uiButton(s, pause, "SoundButton", "", {ui::kBottomLeft, ui::kBottomLeft, {40, 30}, {120, 120}},
                             call(&GameControllerScript::switchSoundStatus), "", ui::kRoundButton);
    gc.soundOn = &uiPanel(s, sound.sceneObject(), "SoundOn", {ui::kCenter, ui::kCenter, {0, 0}, {80, 80}}, ui::kLightText, "sound_on").sceneObject();
    gc.soundOff = &uiPanel(s, sound.sceneObject(), "SoundOff", {ui::kCenter, ui::kCenter, {0, 0}, {80, 80}}, ui::kLightText, "sound_off").sceneObject();
    Button& music = uiButton(s, pause, "MusicButton", "", {ui::kBottomRight, ui::kBottomRight, {-40, 30}, {120, 120}},
                             call(&GameControllerScript::switchMusicStatus), "", ui::kRoundButton);
    gc.musicOn = &uiPanel(s, music.sceneObject(), "MusicOn", {ui::kCenter, ui::kCenter, {0, 0}, {80, 80}}, ui::kLightText, "music_on").sceneObject();
    gc.musicOff = &uiPanel(s, music.sceneObject(), "MusicOff", {ui::kCenter, ui::kCenter, {0, 0}, {80, 80}}, ui::kLightText, "music_off").sceneObject();
    for (Image* icon : {gc.soundOn->getComponent<Image>(), gc.soundOff->getComponent<Image>(), gc.musicOn->getComponent<Image>(),
                        gc.musicOff->getComponent<Image>()})
        icon->raycastTarget = false;

    SceneObject& clear = dialogue(s, panels, "LevelClearDialogue", "LEVEL COMPLETE", gc.levelClearDialogue, {1000, 700});
    uiLabel(s, clear, "RewardCaption", "Reward", 40, {ui::kCenter, ui::kCenter, {0, 170}, {600, 50}});
    gc.levelClearScore = &uiLabel(s, clear, "Reward", "0", 72, {ui::kCenter, ui::kCenter, {0, 100}, {600, 90}},
                                  {0.55f, 1.0f, 0.5f, 1.0f});
    Button& doubleReward = uiButton(s, clear, "DoubleRewardButton", "Double reward", {ui::kCenter, ui::kCenter, {0, -30}, {620, 110}},
                                    call(&GameControllerScript::DoubleReward), "video", {0.3f, 0.7f, 0.35f, 1.0f});
    bind(doubleReward, {"D"});
    gc.doubleRewardButton = &doubleReward.sceneObject();
    bind(uiButton(s, clear, "MenuButton", "Menu", {ui::kBottom, ui::kBottom, {-310, 50}, {280, 110}},
                  callWith(&GameControllerScript::levelClearMenu, 0)),
         {"M", "PadBack"});
    bind(uiButton(s, clear, "ReplayButton", "Replay", {ui::kBottom, ui::kBottom, {0, 50}, {280, 110}},
                  callWith(&GameControllerScript::levelClearMenu, 1)),
         {"R"});
    bind(uiButton(s, clear, "NextButton", "Next", {ui::kBottom, ui::kBottom, {310, 50}, {280, 110}},
                  callWith(&GameControllerScript::levelClearMenu, 2)),
         {"Return", "PadA"});

    SceneObject& over = dialogue(s, panels, "GameOverDialogue", "LEVEL FAILED", gc.gameOverDialogue);
    bind(uiButton(s, over, "RetryButton", "Retry", {ui::kCenter, ui::kCenter, {0, 80}, {520, 110}},
                  callWith(&GameControllerScript::gameOverMenu, 1)),
         {"Return", "R", "PadA"});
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
    gc.loadingScreen = &loading.sceneObject();

    auto& visibility = hudCanvas.addComponent<HeadsUpDisplay>();
    visibility.gameController = &gc;
    visibility.hud = hudCanvas.getComponent<Canvas>();
    return hud;
}

} // namespace hh
