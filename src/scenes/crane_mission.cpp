/*
 * Builds the crane mission of one level and wires its parts together: the crane, its camera and
 * control panel, the containers, their drop markers and the guide line. When the mission begins,
 * the player's vehicle is held and the crane is started. Picking up a load turns the guide line to
 * a marker, and setting it down turns the line to the next load and updates the mission and the
 * counter. When the level's progress completes, an event is raised for the crane and the vehicle
 * is given back. The callbacks hold Refs, since they outlive this function.
 */
#include "events/event_trigg_button.h"
#include "events/game_event.h"
#include "gameplay/level.h"
#include "missions/line_renderer_arrow.h"
#include "missions/machine_mission.h"
#include "missions/mission_layers.h"
#include "missions/mission_progress.h"
#include "missions/static_crane_controller.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/machine_mission_content.h"
#include "scenes/machine_missions.h"
#include "scenes/machine_models.h"
#include "scenes/scene_kit.h"
#include "scenes/ui_kit.h"

#include <vector>

namespace hh {

// Needs at least one load, because the first becomes the crane's first target. It also needs a
// marker for each load in the same order, because load i and marker i are read with the same
// index.
void buildCraneMission(Scene& s, const LevelEntry& entry, Level& level, SceneObject& levelObject) {
    Engine& e = s.engine();
    if (PhysicsWorld* world = PhysicsWorld::find(e)) setUpMissionLayers(*world);
    const MachineSetup setup = machineSetupOf(entry);
    SceneObject& root = s.createObject("CraneMission", &levelObject);
    // Shown with the level's own objects when the level opens, hidden in every other level.
    root.setActive(false);
    level.toOpen.emplace_back(&root);
    const CraneParts parts = buildStaticCrane(s, root, setup.machine.position, setup.machine.yaw);

    auto& crane = parts.root->addComponent<staticCraneController>();
    crane.rotationBody = parts.jib;
    crane.slidingBody = parts.trolley;
    crane.rope = parts.rope;
    crane.ropeEnd = parts.hook;
    crane.hookGap = kCraneHookGap;
    crane.rotationSpeed = 24.0f;
    crane.slidingSpeed = 3.0f;
    crane.ropeMovementSpeed = 3.0f;
    // checkCraneSetup tests the loads and markers against these same two constants, so the check
    // and the trolley's real travel stay in step.
    crane.slidingBodyNearLimit = kCraneNearLimit;
    crane.slidingBodyFarLimit = kCraneFarLimit;
    crane.ropeUpLimit = kCraneRopeUp;
    crane.ropeDownLimit = kCraneRopeDown;
    crane.onStartOperation = &e.assets().get<GameEvent>("onStartOperation");
    // Raised when the level's last load is set down; it completes the crane's operation.
    GameEvent& allPlaced = e.assets().get<GameEvent>("craneLoadsPlaced_" + entry.name);
    crane.listener.Event = &allPlaced;

    // A beacon on the cab that turns on while the crane works.
    ShapeSpec beacon;
    beacon.shape = MeshShape::Sphere;
    beacon.size = Vec3(0.5f);
    beacon.position = {0.0f, kCraneJibHeight + 3.2f, 0.0f};
    beacon.castShadows = false;
    SceneObject& lamp = shapeObject(s, "Beacon", parts.root, beacon, material(e, "CraneBeacon", {1.0f, 0.5f, 0.1f}, {1.0f, 0.45f, 0.05f}));
    lamp.setActive(false);
    crane.toOpen = &lamp;

    // The crane's camera looks down over the yard from the player's side.
    Vec3 centre(0.0f);
    for (const GroundPose& p : setup.loads) centre += p.position;
    for (const GroundPose& p : setup.markers) centre += p.position;
    // The middle of the yard is the plain average of all loads and markers. Loads at x = 0 and 4
    // with markers at x = 10 and 14 give x = 7.
    centre /= static_cast<float>(setup.loads.size() + setup.markers.size());
    Vec3 side = entry.start.position - centre;
    // Only the horizontal direction matters. If the start lies within a metre of the middle, a
    // fixed direction is used instead, because normalising a vector of almost no length gives no
    // usable direction.
    side.y = 0.0f;
    side = glm::length(side) > 1.0f ? glm::normalize(side) : Vec3(0.0f, 0.0f, -1.0f);
    SceneObject& camObj = s.createObject("CraneCamera", &root);
    // Steep enough that the tower hides little, aimed short of the yard's middle so that the yard sits
    // above the driving controls at the bottom of the screen.
    camObj.transform().setPosition(centre + side * 16.0f + Vec3(0.0f, 36.0f, 0.0f));
    camObj.transform().lookAt(centre + side * 5.0f);
    auto& camera = camObj.addComponent<VirtualCamera>();
    camera.priority = 0;
    crane.toUseCamera = &camera;

    // The control panel: jib, trolley and rope, held; and the reset.
    SceneObject& canvasObj = uiCanvas(s, "CranePanel", 2);
    // Placed under the mission's root, so the panel goes when the root is hidden in other levels.
    canvasObj.transform().setParent(&root.transform());
    Canvas& canvas = *canvasObj.getComponent<Canvas>();
    Ref<staticCraneController> craneRef(crane);
    // `value` is the operation passed to the crane while the button is held, and `action` is the
    // input action given to the button.
    struct Control {
        const char* name;
        const char* label;
        int value;
        UiPlace at;
        const char* action;
    };
    // Jib and trolley on the left above the steering, the hook on the right above the pedals: the
    // driving controls stay where they are, though the truck waits while the crane works.
    const Vec2 size{220, 130};
    // The four buttons on the left form a cross around (285, 625). Neighbours in a row are 240
    // apart and rows 150 apart, so buttons of 220 by 130 keep gaps of 20. The reset button sits
    // above them at 905.
    const Control controls[] = {
        {"TrolleyOut", "Trolley out", staticCraneController::TrolleyOut, {ui::kBottomLeft, ui::kCenter, {285, 775}, size}, "trolley_out"},
        {"JibLeft", "Turn left", staticCraneController::TurnLeft, {ui::kBottomLeft, ui::kCenter, {165, 625}, size}, "jib_left"},
        {"JibRight", "Turn right", staticCraneController::TurnRight, {ui::kBottomLeft, ui::kCenter, {405, 625}, size}, "jib_right"},
        {"TrolleyIn", "Trolley in", staticCraneController::TrolleyIn, {ui::kBottomLeft, ui::kCenter, {285, 475}, size}, "trolley_in"},
        {"RopeUp", "Hook up", staticCraneController::RopeUp, {ui::kBottomRight, ui::kRight, {-160, 790}, size}, "lift_up"},
        {"RopeDown", "Hook down", staticCraneController::RopeDown, {ui::kBottomRight, ui::kRight, {-160, 635}, size}, "lift_down"},
    };
    for (const Control& c : controls) {
        EventTriggButton& b = machineButton(s, canvasObj, c.name, c.label, c.at, c.action);
        // Copied because `controls` is a local array that is gone by the time a button is pressed.
        const int value = c.value;
        b.mOnDown.add([craneRef, value] { if (craneRef) craneRef->startOperation(value); });
        // stopOperation isn't told which button was released, so the crane gets the same call
        // whichever one goes up.
        b.mOnUp.add([craneRef] { if (craneRef) craneRef->stopOperation(); });
    }
    uiButton(s, canvasObj, "CraneReset", "Reset", {ui::kBottomLeft, ui::kCenter, {285, 905}, {220, 90}}, [craneRef] {
        if (craneRef) craneRef->resetCrane();
    }, "", ui::kRoundButton);
    crane.CraneCanvas = &canvas;
    // Only the Canvas component is switched off, not its object. The crane holds the pointer to
    // it.
    canvas.setEnabled(false);

    LineRendererArrow& guide = buildGuideLine(s, root, *parts.hook);
    crane.rendererArrow = &guide;

    auto& mission = root.addComponent<MachineMission>();
    mission.listener.Event = &e.assets().get<GameEventVSceneObject>("onCarInstantiated");
    // A level without MissionProgress still gets its crane and loads, but no total is set and the
    // completion step at the end is not connected.
    MissionProgress* progress = levelObject.getComponent<MissionProgress>();
    if (progress) progress->total = static_cast<int>(setup.loads.size());
    mission.progress = progress;

    std::vector<Ref<CranePickable>> loads;
    std::vector<Ref<SceneObject>> markers;
    for (size_t i = 0; i < setup.loads.size(); ++i) {
        SceneObject& box = buildContainer(s, root, setup.loads[i].position, setup.loads[i].yaw, static_cast<int>(i));
        auto& pickable = box.addComponent<CranePickable>();
        pickable.onPickup = &e.assets().get<GameEvent>("onPickup");
        pickable.onDrop = &e.assets().get<GameEvent>("onDrop");
        pickable.OffsetPlacement = {0.0f, kContainerHeight, 0.0f};
        loads.emplace_back(&pickable);
        // The pad carries the marker's position and turn, so the drop marker is built at the pad's
        // own origin with no turn of its own.
        SceneObject& pad = marker(s, "ContainerPad", &root, setup.markers[i].position, setup.markers[i].yaw);
        markers.emplace_back(&buildDropMarker(s, pad, Vec3(0.0f), 0.0f, {3.0f, 6.6f}, 1.2f, "craneDestination"));
    }
    Ref<LineRendererArrow> guideRef(guide);
    Ref<MachineMission> missionRef(mission);
    const Ref<Text> counter(&loadCounter(s, canvasObj, "Containers", static_cast<int>(loads.size())));
    const Ref<MissionProgress> progressRef(progress);
    // The callbacks are added in a second pass because they copy the lists. Added in the loop
    // above, the first load's callbacks would know only the first load and marker.
    for (const Ref<CranePickable>& load : loads) {
        // Points the guide line at the first marker that is still active. With three markers and
        // the first one off, that is the second.
        load->pickedUp.add([guideRef, markers] {
            for (const Ref<SceneObject>& m : markers)
                if (m && guideRef && m->activeSelf()) {
                    guideRef->ChangeTarget(m->transform());
                    return;
                }
        });
        // Points the guide line at the first load that has never been picked up. If there is none,
        // it keeps its target. This loop ends with break rather than return, because the mission
        // and the counter must still hear of the placement.
        load->placed.add([guideRef, loads, missionRef, counter, progressRef] {
            for (const Ref<CranePickable>& l : loads)
                if (l && guideRef && !l->pickedUpOnce()) {
                    guideRef->ChangeTarget(l->transform());
                    break;
                }
            if (missionRef) missionRef->loadPlaced();
            countPlaced(counter, progressRef, "Containers");
        });
    }
    crane.toPickup = &loads.front()->sceneObject();

    // The player's vehicle waits, held, while the crane works.
    mission.onBegin.add([&e, craneRef] {
        if (!craneRef) return;
        if (VehicleController* v = VehicleRegistry::of(e).playerVehicle()) v->canControl = false;
        craneRef->Inititate();
    });
    Ref<GameEvent> placedRef(&allPlaced);
    if (progress) {
        // The crane listens for this event, so raising it ends the crane's work before the vehicle
        // gets its control back. The two checks are separate, so the vehicle is released even when
        // the event no longer exists.
        progress->onComplete.add([&e, placedRef] {
            if (placedRef) placedRef->Raise();
            if (VehicleController* v = VehicleRegistry::of(e).playerVehicle()) v->canControl = true;
        });
    }
}

} // namespace hh
