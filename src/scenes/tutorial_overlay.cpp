/*
 * Sets up the first-run lesson over the driving HUD: a pointing hand, a message box and three
 * steps, each with a target control, a text and a test for being done. The HUD and its buttons
 * must exist first, since the steps point at them and listen to their clicks. FirstRunTutorial and
 * TutorialMaker are linked by one shared step-done event. The tests outlive this function, so they
 * capture pointers and shared state by value.
 */
#include "scenes/tutorial_overlay.h"

#include "events/game_event.h"
#include "menu/first_run_tutorial.h"
#include "menu/tutorial_maker.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/prefs_manager.h"
#include "scenes/content.h"
#include "scenes/ui_kit.h"

#include <cmath>
#include <memory>

namespace hh {

// True only for the first level of each of the two modes. With levels Career, Career, EasyParking,
// indexes 0 and 2 match and 1 does not; the break ends the search for one mode and moves on to the
// next.
bool isTutorialLevel(const GameContent& content, int level) {
    for (const ModeType mode : {ModeType::Career, ModeType::EasyParking}) {
        for (size_t i = 0; i < content.levels.size(); ++i) {
            if (content.levels[i].mode != mode) continue;
            if (static_cast<int>(i) == level) return true;
            break;
        }
    }
    return false;
}

void buildFirstRunTutorial(Scene& s, const GameContent& content) {
    if (PrefsManager::store().getInt(FirstRunTutorial::kDoneKey) == 1) return;
    if (PrefsManager::IsFreeRoam() || !isTutorialLevel(content, PrefsManager::GetSelectedLevel())) return;
    Engine& e = s.engine();
    SceneObject* gas = s.find("HUD/GasPedal");
    SceneObject* steer = s.find("HUD/SteerLeft");
    SceneObject* indicator = s.find("HUD/LeftIndicatorButton");
    // Without these three controls there is nothing to point at, so no lesson is built.
    if (!gas || !steer || !indicator) return;

    SceneObject& canvas = uiCanvas(s, "TutorialCanvas", 3);
    auto& maker = canvas.addComponent<TutorialMaker>();
    // The hand points at the control from its right.
    Image& hand = uiPanel(s, canvas, "Hand", {ui::kBottomLeft, ui::kCenter, {0, 0}, {120, 120}}, {1.0f, 0.82f, 0.2f, 1.0f},
                          "arrow_left");
    // The hand and the box lie over the controls, and must not swallow the touches the player is
    // being asked to make.
    hand.raycastTarget = false;
    hand.sceneObject().setActive(false);
    maker.handTransform = &hand.transform();
    maker.offsetToPlace = {150.0f, 0.0f, 0.0f};
    maker.currentTypeOfAnimation = TutorialMaker::typeOfAnimation::Scale;
    Image& box = uiPanel(s, canvas, "Message", {ui::kTop, ui::kTop, {0, -150}, {1000, 100}}, ui::kPanelColor, "panel");
    box.raycastTarget = false;
    Text& text = uiLabel(s, box.sceneObject(), "Text", "", 48, {ui::kCenter, ui::kCenter, {0, 0}, {980, 90}});
    text.raycastTarget = false;
    box.sceneObject().setActive(false);
    maker.textMessage = &box.sceneObject();
    maker.textMessageText = &text;
    // The same event goes to the maker's listener and to the tutorial's stepDone below; with two
    // different events the link would break.
    GameEvent& done = e.assets().get<GameEvent>("onTutorialStepDone");
    maker.listener.Event = &done;

    auto& tutorial = canvas.addComponent<FirstRunTutorial>();
    tutorial.hand = &maker;
    tutorial.stepDone = &done;
    Engine* engine = &e;
    // Looked up on each call rather than kept, so the tests follow whichever vehicle is the
    // player's at that moment, or get null if there is none.
    const auto player = [engine]() -> VehicleController* { return VehicleRegistry::of(*engine).playerVehicle(); };
    // The on-screen controls count as soon as they are held, even before the engine runs; keys and
    // pads show in what the vehicle is given.
    // Found once and kept: the steps are checked every frame, and a search walks every object.
    auto panelRef = std::make_shared<Ref<VehicleInputPanel>>();
    // The lambda is copied into two steps, and the shared pointer gives the copies one cache. The
    // search is repeated only while the reference is empty.
    const auto panel = [engine, panelRef]() -> VehicleInputPanel* {
        if (!panelRef->get()) *panelRef = Ref<VehicleInputPanel>(engine->findObjectOfType<VehicleInputPanel>());
        return panelRef->get();
    };
    // Stays true once set, so a signal given during an earlier step counts for the last one.
    // Either indicator will do.
    auto signalled = std::make_shared<bool>(false);
    for (const char* name : {"HUD/LeftIndicatorButton", "HUD/RightIndicatorButton"}) {
        if (SceneObject* o = s.find(name)) {
            if (auto* b = o->getComponent<Button>()) b->onClick.add([signalled] { *signalled = true; });
        }
    }
    tutorial.steps = {
        {&gas->transform(), "Hold GAS to drive off",
         [player, panel] {
             const VehicleController* v = player();
             const VehicleInputPanel* p = panel();
             return (p && p->gasHeld) || (v && v->throttleInput() > 0.2f);
         }},
        {&steer->transform(), "Steer with the arrows",
         [player, panel] {
             const VehicleController* v = player();
             const VehicleInputPanel* p = panel();
             // The absolute values accept both directions: a wheel at -0.4 passes, while 0.25 is
             // too slight.
             return (p && (p->steerLeftHeld || p->steerRightHeld || std::fabs(p->steeringWheel) > 0.3f)) ||
                    (v && std::fabs(v->steerInput()) > 0.3f);
         }},
        {&indicator->transform(), "Signal before you turn", [signalled] { return *signalled; }},
    };
}

} // namespace hh
