/*
 * Runs the life of an extra mode and builds what such modes share: world, vehicle and heads-up
 * display. The controller moves between playing and paused, ends once as cleared or failed, and
 * leaves by loading a scene. buildModeHud stores the widgets in the controller and points the
 * buttons back at its methods, so the controller can write texts and show panels without knowing
 * the layout. buildModeWorld has to run before spawnModeVehicle, which looks up the camera it
 * creates by name.
 */
#include "scenes/extra_mode.h"

#include "events/event_trigg_button.h"
#include "platform/audio/audio_listener.h"
#include "platform/cameras/camera.h"
#include "platform/cameras/camera_brain.h"
#include "platform/core/engine.h"
#include "platform/render/light.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/physics/rigid_body.h"
#include "progress/game_types.h"
#include "progress/prefs_manager.h"
#include "scenes/content.h"
#include "scenes/ui_kit.h"
#include "scenes/gameplay_scene.h"
#include "scenes/time_of_day.h"
#include "scenes/vehicle_templates.h"
#include "scenes/world_builder.h"
#include "vehicle/chase_camera_settings.h"

namespace hh {

namespace {
const Vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};
const Vec4 kGreen{0.3f, 0.7f, 0.35f, 1.0f};

// An unset or expired Ref is skipped, so the controller also runs without a pause dialogue or
// result panel.
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get()) s->setActive(on);
}
} // namespace

// The time scale belongs to the engine, so a value of 0 from an earlier pause would freeze the new
// run. The vehicle is spawned before begin(), so a mode can use `player` there, though it is null
// when there is no spawner or the spawn fails.
void ExtraModeController::start() {
    engine().time().setTimeScale(1.0f);
    if (spawnPlayer) player = spawnPlayer();
    begin();
}

// Only the Playing state advances the clock and calls play(). If play() ends the run through
// finish(), this check keeps it from being called on later frames.
void ExtraModeController::update() {
    if (m_state != ExtraModeState::Playing) return;
    m_played += engine().time().deltaTime();
    play();
}

// Accepted only while playing, so the pause button can't turn a finished run into a paused one.
// Time is stopped by setting the scale to 0, which leave() and Resume() have to undo.
void ExtraModeController::Pause() {
    if (m_state != ExtraModeState::Playing) return;
    m_state = ExtraModeState::Paused;
    engine().time().setTimeScale(0.0f);
    show(pauseDialogue, true);
}

// Accepted only from a pause. Otherwise a stray call could set a cleared or failed run playing
// again.
void ExtraModeController::Resume() {
    if (m_state != ExtraModeState::Paused) return;
    m_state = ExtraModeState::Playing;
    engine().time().setTimeScale(1.0f);
    show(pauseDialogue, false);
}

// Restarting loads the current scene again by its own build index, so the run begins afresh with a
// new controller.
void ExtraModeController::Restart() { leave(sceneObject().scene().buildIndex()); }

void ExtraModeController::BackToMenu() { leave(MTS::MAINMENU_INDEX); }

void ExtraModeController::leave(int buildIndex) {
    // One press leaves; a second in the same frame would queue a second load.
    if (m_leaving) return;
    m_leaving = true;
    // Restart and Menu can be pressed in the pause dialogue, where the scale is 0, so it is put
    // back before the next scene loads.
    engine().time().setTimeScale(1.0f);
    engine().scenes().loadSceneAsync(buildIndex);
}

// The first result stands: a failure reported after the run was cleared changes nothing. The time
// scale is left alone, so after normal play the world goes on moving behind the result panel while
// the vehicle takes no input.
void ExtraModeController::finish(bool cleared, const std::string& title, const std::string& text) {
    if (over()) return;
    m_state = cleared ? ExtraModeState::Cleared : ExtraModeState::Failed;
    if (VehicleController* v = player.get()) v->canControl = false;
    if (Text* t = resultTitle.get()) t->text = title;
    if (Text* t = resultText.get()) t->text = text;
    show(pauseDialogue, false);
    show(resultPanel, true);
}

void ExtraModeController::setStatus(const std::string& text) {
    if (Text* t = statusText.get()) t->text = text;
}

const VehicleEntry& chosenVehicle(const GameContent& content) {
    int chosen = PrefsManager::GetSelectedVehicle();
    // With five vehicles, a stored 5 or -1 both fall back to 0. The size is cast to int because a
    // negative number compared with an unsigned size would turn into a huge one.
    if (chosen < 0 || chosen >= static_cast<int>(content.vehicles.size())) chosen = 0;
    return content.vehicles.at(static_cast<size_t>(chosen));
}

VehicleController* spawnModeVehicle(Scene& scene, const GameContent& content, const Vec3& position, float yaw, bool parkingLook) {
    Engine& e = scene.engine();
    // Must come before chosenVehicle, whose at() throws on an empty list. Callers get null here
    // and when the spawn fails.
    if (content.vehicles.empty()) return nullptr;
    const VehicleEntry& entry = chosenVehicle(content);
    const std::string tmpl = parkingLook ? parkingVehicleTemplate(entry) : playerVehicleTemplate(entry);
    VehicleController* v = VehicleRegistry::of(e).spawnPlayerVehicle(tmpl, position, eulerToQuat({0.0f, yaw, 0.0f}), true, false);
    if (!v) return nullptr;
    v->startEngine();
    // Without a main camera the vehicle is still spawned and returned, just not followed. The
    // vehicle's own chase settings are applied if it has any; otherwise the camera keeps its
    // configuration.
    if (SceneObject* cam = e.findObject("MainCamera")) {
        if (auto* chase = cam->getComponent<VehicleCamera>()) {
            chase->setTarget(v);
            if (auto* settings = v->sceneObject().getComponent<ChaseCameraSettings>()) chase->applyConfig(settings->config);
        }
    }
    return v;
}

void buildModeWorld(Scene& s, const GameContent& content) {
    buildTerrain(s, content);
    buildDaySun(s);
    // spawnModeVehicle finds the camera by this name, so the two must change together.
    SceneObject& camObj = s.createObject("MainCamera");
    auto& cam = camObj.addComponent<Camera>();
    cam.farClip = 1500.0f;
    camObj.addComponent<CameraBrain>().blendTime = 0.6f;
    camObj.addComponent<AudioListener>();
    camObj.addComponent<VehicleCamera>();
}

ModeHud buildModeHud(Scene& s, ExtraModeController& mode, bool driving) {
    ModeHud hud;
    Ref<ExtraModeController> m(mode);
    // Turns a controller method into a button callback. The returned lambda holds its own copies
    // of the Ref and the method pointer, so it stays valid after this function ends and does
    // nothing once the controller is gone.
    const auto call = [m](void (ExtraModeController::*fn)()) {
        return [m, fn] {
            if (ExtraModeController* c = m.get()) (c->*fn)();
        };
    };
    const auto bindKeys = [](Component& control, std::vector<std::string> keys) {
        control.sceneObject().addComponent<KeyBinding>(std::move(keys), false);
    };
    SceneObject& canvas = uiCanvas(s, "ModeHud", 2);
    hud.canvas = &canvas;
    Text& status = uiLabel(s, canvas, "Status", "", 54, {ui::kTop, ui::kTop, {0, -30}, {1300, 90}}, kGold);
    mode.statusText = &status;
    Button& pauseButton = uiButton(s, canvas, "PauseButton", "", {ui::kTopLeft, ui::kTopLeft, {30, -30}, {120, 120}},
                                   call(&ExtraModeController::Pause), "pause", ui::kRoundButton);
    // Bound through the "pause" action with no fixed keys, unlike the dialogue buttons, which name
    // their keys directly.
    pauseButton.sceneObject().addComponent<KeyBinding>("pause", std::vector<std::string>{}, false);

    if (driving) {
        // Created only for modes that are driven. In the others `hud.controls` stays null, so
        // callers must check it.
        auto& controls = s.createObject("VehicleControls").addComponent<VehicleInputPanel>();
        hud.controls = &controls;
        Ref<VehicleInputPanel> pads(controls);
        // `held` names the flag a button controls: GasPedal passes gasHeld, which is true from
        // press to release. The helper itself captures by reference and is used only here, while
        // the callbacks inside copy what they need.
        const auto hold = [&](const char* name, const char* label, const char* sprite, const UiPlace& at,
                              bool VehicleInputPanel::*held, const Vec4& color) {
            EventTriggButton& b = uiHoldButton(s, canvas, name, label, at, sprite, color);
            b.mOnDown.add([pads, held] {
                if (VehicleInputPanel* p = pads.get()) p->*held = true;
            });
            b.mOnUp.add([pads, held] {
                if (VehicleInputPanel* p = pads.get()) p->*held = false;
            });
        };
        hold("SteerLeft", "", "steer_left", {ui::kBottomLeft, ui::kBottomLeft, {40, 40}, {210, 210}},
             &VehicleInputPanel::steerLeftHeld, ui::kRoundButton);
        hold("SteerRight", "", "steer_right", {ui::kBottomLeft, ui::kBottomLeft, {280, 40}, {210, 210}},
             &VehicleInputPanel::steerRightHeld, ui::kRoundButton);
        hold("GasPedal", "GAS", "pedal", {ui::kBottomRight, ui::kBottomRight, {-40, 40}, {190, 320}},
             &VehicleInputPanel::gasHeld, {0.25f, 0.6f, 0.3f, 0.9f});
        hold("BrakePedal", "BRAKE", "pedal", {ui::kBottomRight, ui::kBottomRight, {-260, 40}, {190, 240}},
             &VehicleInputPanel::brakeHeld, {0.7f, 0.2f, 0.18f, 0.9f});
    }

    // A full-screen dimmed canvas with a box; returns the box, and the canvas in `canvasOut`.
    const auto panel = [&](const char* name, const char* title, Ref<Text>* titleOut, Ref<SceneObject>& canvasOut) -> SceneObject& {
        SceneObject& c = uiCanvas(s, name, 20);
        Image& dim = uiFullPanel(s, c, "Dim", {0.0f, 0.0f, 0.0f, 0.55f});
        SceneObject& box = uiPanel(s, dim.sceneObject(), "Box", {ui::kCenter, ui::kCenter, {0, 0}, {900, 640}}, ui::kPanelColor, "panel")
                               .sceneObject();
        Text& t = uiLabel(s, box, "Title", title, 80, {ui::kTop, ui::kTop, {0, -30}, {880, 110}}, kGold);
        // The pause title is fixed and passes null. The result title is kept because finish()
        // writes it.
        if (titleOut) *titleOut = &t;
        // The whole canvas is switched off and returned, not the box, so showing or hiding it
        // takes the dimming along.
        c.setActive(false);
        canvasOut = &c;
        return box;
    };
    SceneObject& pause = panel("PauseDialogue", "PAUSED", nullptr, mode.pauseDialogue);
    Button& resume = uiButton(s, pause, "ResumeButton", "Resume", {ui::kCenter, ui::kCenter, {0, 90}, {520, 110}},
                              call(&ExtraModeController::Resume), "", kGreen);
    resume.defaultFocus = true;
    bindKeys(resume, {"Return"});
    bindKeys(uiButton(s, pause, "RestartButton", "Restart", {ui::kCenter, ui::kCenter, {0, -40}, {520, 110}},
                      call(&ExtraModeController::Restart)),
             {"R"});
    bindKeys(uiButton(s, pause, "MenuButton", "Menu", {ui::kCenter, ui::kCenter, {0, -170}, {520, 110}},
                      call(&ExtraModeController::BackToMenu)),
             {"M"});

    Ref<Text> resultTitle;
    SceneObject& result = panel("ResultPanel", "", &resultTitle, mode.resultPanel);
    mode.resultTitle = resultTitle;
    mode.resultText = &uiLabel(s, result, "Text", "", 52, {ui::kCenter, ui::kCenter, {0, 40}, {860, 200}});
    // R, M and Return are used in both dialogues. finish() hides the pause dialogue before it
    // shows this one, so the two are not up together.
    bindKeys(uiButton(s, result, "RestartButton", "Again", {ui::kBottom, ui::kBottom, {-200, 50}, {340, 110}},
                      call(&ExtraModeController::Restart), "", kGreen),
             {"R", "Return"});
    bindKeys(uiButton(s, result, "MenuButton", "Menu", {ui::kBottom, ui::kBottom, {200, 50}, {340, 110}},
                      call(&ExtraModeController::BackToMenu)),
             {"M"});
    return hud;
}

} // namespace hh
