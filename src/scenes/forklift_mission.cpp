/*
 * Builds the forklift level's machine, its operation panel, the pallets, their drop markers and a
 * guide line, then ties them together with callbacks. When the mission begins, the player is
 * handed the forklift and the line leads to the first load; each pick-up turns the line to a
 * marker, and each drop turns it to the next load and updates the counter. Completing the progress
 * stops the machine and gives the player the earlier vehicle back. The guide line, counter and
 * button helpers have external linkage, so other missions can share them.
 */
#include "events/event_trigg_button.h"
#include "gameplay/level.h"
#include "missions/forklift_controller.h"
#include "missions/line_renderer_arrow.h"
#include "missions/machine_handover.h"
#include "missions/machine_mission.h"
#include "missions/mission_layers.h"
#include "missions/mission_progress.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/render/line_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/key_binding.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/machine_mission_content.h"
#include "scenes/machine_missions.h"
#include "scenes/machine_models.h"
#include "scenes/scene_kit.h"
#include "scenes/ui_kit.h"
#include "vehicle/chase_camera_settings.h"

#include <vector>

namespace hh {

namespace {

/// The chase camera frames whichever vehicle the player drives now as that vehicle asks.
void frameFor(Engine& e, VehicleController* vehicle) {
    // With no camera, no vehicle or no settings on the vehicle, the camera keeps the framing it
    // had.
    VehicleCamera* cam = VehicleRegistry::of(e).playerCamera();
    if (!cam || !vehicle) return;
    if (auto* settings = vehicle->getComponent<ChaseCameraSettings>()) cam->applyConfig(settings->config);
}

} // namespace

// Gives the arrow its hook end only. The caller has to pass the arrow on to the machine's
// controller, through which the target is set later.
LineRendererArrow& buildGuideLine(Scene& s, SceneObject& parent, Transform& claw) {
    Material& glow = material(s.engine(), "GuideLine", {1.0f, 0.85f, 0.2f}, {0.9f, 0.7f, 0.1f}, 0.8f);
    ShapeSpec bar;
    bar.size = {0.12f, 0.12f, 1.0f};
    bar.castShadows = false;
    SceneObject& line = shapeObject(s, "GuideLine", &parent, bar, glow);
    line.addComponent<LineRenderer>().width = 0.12f;
    auto& arrow = line.addComponent<LineRendererArrow>();
    arrow.hook = &claw;
    return arrow;
}

// Writes the starting text itself, such as "Pallets 0/3" for three loads; countPlaced rewrites it
// after that, so both need the same word in `what`.
Text& loadCounter(Scene& s, SceneObject& canvas, const std::string& what, int total) {
    Image& back = uiPanel(s, canvas, "LoadCount", {ui::kTop, ui::kTop, {0, -85}, {420, 64}}, ui::kPanelColor, "panel");
    return uiLabel(s, back.sceneObject(), "Text", what + " 0/" + std::to_string(total), 40,
                   {ui::kCenter, ui::kCenter, {0, 0}, {420, 64}});
}

// Reads the progress as it stands, so the step has to be counted before this is called. A missing
// counter or progress leaves the old text.
void countPlaced(const Ref<Text>& counter, const Ref<MissionProgress>& progress, const std::string& what) {
    if (counter && progress) counter->text = what + " " + progress->steps();
}

// Makes the button and its key but gives it no action: the caller adds what happens on press and
// on release.
EventTriggButton& machineButton(Scene& s, SceneObject& canvas, const std::string& name, const std::string& label,
                                const UiPlace& at, const char* action) {
    EventTriggButton& b = uiHoldButton(s, canvas, name, label, at, "", ui::kRoundButton);
    b.sceneObject().addComponent<KeyBinding>(action, std::vector<std::string>{}, true);
    // Two words on a button of the driving controls' size.
    if (SceneObject* text = b.sceneObject().findChild("Label"))
        if (auto* t = text->getComponent<Text>()) t->fontSize = 36;
    return b;
}

void buildForkliftMission(Scene& s, const LevelEntry& entry, Level& level, SceneObject& levelObject) {
    Engine& e = s.engine();
    if (PhysicsWorld* world = PhysicsWorld::find(e)) setUpMissionLayers(*world);
    // The templates are kept by the engine, so another mission may have registered them already;
    // the test avoids doing it twice.
    if (!e.templates().has(kForkliftTemplate)) registerMachineTemplates(e);
    const MachineSetup setup = machineSetupOf(entry);
    SceneObject& root = s.createObject("ForkliftMission", &levelObject);
    // Shown with the level's own objects when the level opens, hidden in every other level.
    root.setActive(false);
    level.toOpen.emplace_back(&root);

    SceneObject* lift = e.templates().instantiate(kForkliftTemplate, setup.machine.position,
                                                  eulerToQuat({0.0f, setup.machine.yaw, 0.0f}), &root);
    // Everything below hangs on the machine, so without it the root stays empty and no callbacks
    // are wired.
    if (!lift) return;
    ForkliftController& controller = *lift->getComponent<ForkliftController>();
    controller.operationSpeed = 0.012f;
    controller.forkLowerLimit = 0.1f;
    controller.forkUpperLimit = 1.8f;

    // The operation panel: forks up and down, held.
    SceneObject& canvasObj = uiCanvas(s, "ForkliftPanel", 2);
    // Under the mission's root, so the panel is hidden and shown together with the rest of the
    // mission.
    canvasObj.transform().setParent(&root.transform());
    Canvas& canvas = *canvasObj.getComponent<Canvas>();
    Ref<ForkliftController> lifter(controller);
    EventTriggButton& up = machineButton(s, canvasObj, "ForksUp", "Forks up", {ui::kBottomRight, ui::kRight, {-160, 790}, {230, 130}}, "lift_up");
    EventTriggButton& down = machineButton(s, canvasObj, "ForksDown", "Forks down", {ui::kBottomRight, ui::kRight, {-160, 635}, {230, 130}}, "lift_down");
    // Operation 0 belongs to the up button and 1 to the down button; swapping them would reverse
    // the panel.
    up.mOnDown.add([lifter] { if (lifter) lifter->startOperation(0); });
    down.mOnDown.add([lifter] { if (lifter) lifter->startOperation(1); });
    // Both buttons stop the forks on release, since a press only starts the movement.
    for (EventTriggButton* b : {&up, &down}) b->mOnUp.add([lifter] { if (lifter) lifter->stopOperation(); });
    controller.controllerCanvas = &canvas;
    canvas.setEnabled(false);

    LineRendererArrow& guide = buildGuideLine(s, root, *controller.forks);
    controller.rendererArrow = &guide;

    auto& handover = root.addComponent<MachineHandover>();
    handover.machine = lift->getComponent<VehicleController>();
    auto& mission = root.addComponent<MachineMission>();
    mission.listener.Event = &e.assets().get<GameEventVSceneObject>("onCarInstantiated");
    // May be null: the level object is only asked for its progress here, not given one. The uses
    // below allow for that.
    MissionProgress* progress = levelObject.getComponent<MissionProgress>();
    if (progress) progress->total = static_cast<int>(setup.loads.size());
    mission.progress = progress;

    std::vector<Ref<ForkliftPickup>> loads;
    std::vector<Ref<SceneObject>> markers;
    // Load i and marker i are built in the same pass, so the setup needs at least as many markers
    // as loads. The index does not tie them together afterwards.
    for (size_t i = 0; i < setup.loads.size(); ++i) {
        SceneObject& pallet = buildPallet(s, root, setup.loads[i].position, setup.loads[i].yaw, static_cast<int>(i));
        auto& pickup = pallet.addComponent<ForkliftPickup>();
        pickup.offsetPickup = {0.0f, -0.08f, 0.05f};
        loads.emplace_back(&pickup);
        // The tag is what the pick-up callback searches for, so it has to match the text used
        // there exactly.
        markers.emplace_back(&buildDropMarker(s, root, setup.markers[i].position, setup.markers[i].yaw, {1.8f, 1.8f}, 0.12f,
                                              "forkLiftDestination"));
    }
    // The guide line leads to the first free marker once a load is on the forks, and to the next load
    // still lying once one is set down.
    Ref<MachineMission> missionRef(mission);
    const Ref<Text> counter(&loadCounter(s, canvasObj, "Pallets", static_cast<int>(loads.size())));
    const Ref<MissionProgress> progressRef(progress);
    // A second loop, because the callbacks copy the whole lists: wired during the first one, the
    // early loads would know only the pallets and markers built so far.
    for (const Ref<ForkliftPickup>& load : loads) {
        load->onPickup.add([lifter, markers] {
            for (const Ref<SceneObject>& m : markers)
                if (m && lifter && m->compareTag("forkLiftDestination")) {
                    lifter->ChangeTarget(m->transform());
                    return;
                }
        });
        // A load with oneTimePickup set is passed over. Of three loads with only the first one
        // set, the line goes to the second; with all set, the target stays as it is. The search
        // ends with break, not return, because the placed load must still be reported.
        load->onDrop.add([lifter, loads, missionRef, counter, progressRef] {
            for (const Ref<ForkliftPickup>& l : loads)
                if (l && lifter && !l->oneTimePickup) {
                    lifter->ChangeTarget(l->transform());
                    break;
                }
            // Reported before the counter is rewritten, so that the text is read from the progress
            // after this load.
            if (missionRef) missionRef->loadPlaced();
            countPlaced(counter, progressRef, "Pallets");
        });
    }

    Ref<MachineHandover> hand(handover);
    // front() needs a load in the list, so a forklift setup has to hold at least one.
    Ref<SceneObject> firstLoad(&loads.front()->sceneObject());
    // The handover comes first, then the camera is framed for the machine the player now has, and
    // last the guide line gets its first target.
    mission.onBegin.add([&e, hand, lifter, firstLoad] {
        if (!hand || !lifter || !firstLoad) return;
        hand->handOver();
        frameFor(e, hand->machine.get());
        lifter->Inititate(firstLoad->transform());
    });
    if (progress) {
        progress->onComplete.add([&e, hand, lifter] {
            if (lifter) {
                // The player may still be holding a fork button when the last load counts, so the
                // movement is stopped before the task is closed.
                lifter->stopOperation();
                lifter->CompleteTask();
                if (lifter->rendererArrow) lifter->rendererArrow->stopDrawing();
            }
            if (hand) {
                // Handed back before framing, so that the camera takes the settings of the vehicle
                // the player returns to.
                hand->handBack();
                frameFor(e, hand->playerVehicle());
            }
        });
    }
}

} // namespace hh
