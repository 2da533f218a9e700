// The refuelling mission: fuel tanks beside the road, each with a stop marked on the lane. Standing
// in a stop opens the refuel panel; holding its button (or the refuel key) fills the tank. The career
// bay takes the player once every tank is full.
#include "events/event_trigg_button.h"
#include "gameplay/level.h"
#include "missions/fill_tank_controller.h"
#include "missions/mission_progress.h"
#include "missions/refuel_canvas.h"
#include "missions/refuel_stop.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/ui/image.h"
#include "platform/ui/key_binding.h"
#include "scenes/fuel_food_mission_kit.h"
#include "scenes/fuel_food_missions.h"
#include "scenes/mission_models.h"
#include "scenes/scene_kit.h"

namespace hh {

// Builds one shared panel first, then a stop per tank that points at it. With no tanks in the
// setup the loop adds nothing and the total stays 0.
void buildRefuelMission(Scene& s, const LevelEntry& entry, Level& level, SceneObject& levelObject) {
    Engine& e = s.engine();
    const RefuelSetup setup = readRefuelSetup(missionSetupField(entry));
    MissionProgress& progress = missionProgressOf(levelObject);
    SceneObject& parent = missionParent(level, levelObject);
    // Must be set before the next call, which takes it as the number of steps that opens the
    // destination. Each tank reports one step.
    progress.total = static_cast<int>(setup.tanks.size());
    shutDestinationUntil(parent, progress, progress.total);

    // The panel: a progress bar and the hold-to-refuel button, at the top, below the level's notices.
    SceneObject& canvas = missionCanvas(s, parent, "RefuelCanvas");
    Image& panel = uiPanel(s, canvas, "RefuelPanel", {ui::kTop, ui::kTop, {0, -280}, {560, 260}}, ui::kPanelColor, "panel");
    uiLabel(s, panel.sceneObject(), "Title", "HOLD TO REFUEL", 34, {ui::kTop, ui::kTop, {0, -10}, {500, 50}});
    uiPanel(s, panel.sceneObject(), "Track", {ui::kTop, ui::kTop, {0, -70}, {460, 34}}, {0.2f, 0.2f, 0.22f, 1.0f});
    Image& bar = uiPanel(s, panel.sceneObject(), "RefuelProgressBar", {ui::kTop, ui::kTop, {0, -70}, {460, 34}},
                         {0.95f, 0.75f, 0.15f, 1.0f});
    // Same rectangle as the track behind it; the filled type lets fillAmount set how much of the
    // bar shows, starting from empty.
    bar.type = Image::Type::Filled;
    bar.fillAmount = 0.0f;
    EventTriggButton& button =
        uiHoldButton(s, panel.sceneObject(), "RefuelButton", "REFUEL", {ui::kBottom, ui::kBottom, {0, 20}, {300, 120}}, "");
    button.sceneObject().addComponent<KeyBinding>("refuel", std::vector<std::string>{}, true);
    // Only the panel is hidden. The RefuelCanvas component sits on the canvas above it, which
    // stays active while no stop is in use.
    panel.sceneObject().setActive(false);
    auto& refuel = canvas.addComponent<RefuelCanvas>();
    refuel.refuelButton = button;
    refuel.refuelProgressBar = bar;
    refuel.controllerCanvas = panel.sceneObject();

    // Fetched once and shared by the stops; an alpha below 1 makes material() mark both as
    // transparent.
    Material& stopMat = material(e, "RefuelStopMarker", {0.2f, 0.9f, 0.35f}, {0.1f, 0.5f, 0.15f}, 0.55f);
    Material& fuelMat = material(e, "FuelStream", {0.55f, 0.4f, 0.15f}, {0.2f, 0.12f, 0.02f}, 0.8f);
    Ref<MissionProgress> progressRef(progress);
    for (std::size_t i = 0; i < setup.tanks.size(); ++i) {
        const GroundPose& at = setup.tanks[i];
        SceneObject& stop = marker(s, "FuelStop" + std::to_string(i), &parent, at.position, at.yaw);
        // The box is raised by half its height so that it stands on the road. At 4 wide it reaches
        // 0.3 beyond the 3.4 wide paint on either side, and both are 9 long.
        stop.addComponent<BoxCollider>(Vec3(4.0f, 3.0f, 9.0f), Vec3(0.0f, 1.5f, 0.0f)).isTrigger = true;
        ShapeSpec mark;
        mark.shape = MeshShape::Plane;
        mark.size = {3.4f, 0.0f, 9.0f};
        // Lifted a little so the paint does not flicker against the road surface.
        mark.position = {0.0f, 0.05f, 0.0f};
        mark.castShadows = false;
        SceneObject& ground = shapeObject(s, "StopMarker", &stop, mark, stopMat);
        SceneObject& tankModel = marker(s, "FuelTank", &stop, {5.0f, 0.0f, 0.0f});
        buildFuelTank(s, tankModel);
        ShapeSpec jet;
        jet.shape = MeshShape::Cylinder;
        jet.size = {3.2f, 0.25f, 0.25f};
        // The jet lies along x from 1.6 to 4.8 at a height of 1.4, bridging the gap between the
        // stop and the tank placed at x = 5.
        jet.position = {3.2f, 1.4f, 0.0f};
        jet.castShadows = false;
        SceneObject& stream = shapeObject(s, "FuelStream", &stop, jet, fuelMat);
        stream.setActive(false);

        auto& tank = stop.addComponent<FillTankController>();
        tank.controllerCanvas = refuel;
        tank.fillingVFX = stream;
        // A longer fill time gives a smaller rate: 5 seconds gives 0.19 and 10 gives 0.095.
        // fillSeconds is the divisor, so the setup must supply a value above zero.
        tank.multiplier = 0.95f / setup.fillSeconds;
        Ref<SceneObject> groundRef(ground);
        // The listener holds Refs and tests them, because the marker or the progress may be gone
        // when it runs. Only the painted marker is hidden; the stop and its trigger stay.
        tank.onCompleteFilling.add([progressRef, groundRef] {
            if (SceneObject* g = groundRef.get()) g->setActive(false);
            if (MissionProgress* p = progressRef.get()) p->stepDone();
        });
        // Added after the controller because it needs that tank to refer to.
        stop.addComponent<RefuelStop>().tank = tank;
    }
}

} // namespace hh
