// The fuel-sharing mission: a tanker waits ahead of the player's truck, joined to it by a hose. When
// the player's engine runs, the hose end goes over to the tanker and it drives off along its route;
// the player follows inside the hose's slack into the career bay, where the hose is taken off.
#include "gameplay/level.h"
#include "missions/fuel_sharing_controller.h"
#include "missions/hose_line.h"
#include "missions/mission_progress.h"
#include "platform/core/engine.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/paths/waypoint_list.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/image.h"
#include "scenes/fuel_food_mission_kit.h"
#include "scenes/fuel_food_missions.h"
#include "scenes/mission_models.h"
#include "scenes/scene_kit.h"

namespace hh {

void buildFuelSharingMission(Scene& s, const LevelEntry& entry, Level& level, SceneObject& levelObject) {
    Engine& e = s.engine();
    const FuelSharingSetup setup = readFuelSharingSetup(missionSetupField(entry));
    MissionProgress& progress = missionProgressOf(levelObject);
    SceneObject& parent = missionParent(level, levelObject);
    progress.total = 2; // the hose joined and the tanker on its way; both trucks in at the bay

    SceneObject& root = s.createObject("FuelSharing", &parent);
    SceneObject& tanker = marker(s, "FriendlyTanker", &root, setup.friendly.position, setup.friendly.yaw);
    buildFuelTanker(s, tanker);
    auto& body = tanker.addComponent<RigidBody>(9000.0f);
    body.setKinematic(true);
    tanker.addComponent<BoxCollider>(Vec3(2.5f, 3.4f, 10.0f), Vec3(0.0f, 1.9f, 0.0f));
    auto& route = s.createObject("TankerRoute", &root).addComponent<WaypointList>();
    const std::vector<Vec3> path = tankerPath(setup);
    route.positions.assign(path.begin() + 1, path.end());
    auto& follower = tanker.addComponent<WaypointFollower>();
    follower.waypointList = route;
    follower.movementSpeed = setup.speed;
    follower.rotationSpeed = 70.0f;
    follower.setEnabled(false);

    Material& hoseMat = material(e, "FuelHoseRubber", {0.95f, 0.55f, 0.1f}, {0.25f, 0.12f, 0.0f});
    Material& nozzle = material(e, "FuelHoseNozzle", {0.95f, 0.7f, 0.1f});
    ShapeSpec endSpec;
    endSpec.shape = MeshShape::Sphere;
    endSpec.size = Vec3(0.45f);
    endSpec.position = entry.start.position + Vec3(0.0f, 0.5f, 0.0f);
    SceneObject& playerEnd = shapeObject(s, "PlayerHoseEnd", &root, endSpec, nozzle);
    // The tanker's end starts at the player's truck and is carried over when the line starts.
    endSpec.position = entry.start.position + Vec3(0.0f, 0.5f, 0.0f);
    SceneObject& tankerEnd = shapeObject(s, "TankerHoseEnd", &root, endSpec, nozzle);
    ShapeSpec hoseSpec;
    hoseSpec.size = {0.3f, 0.3f, 1.0f};
    hoseSpec.castShadows = false;
    SceneObject& hose = shapeObject(s, "Hose", &root, hoseSpec, hoseMat);
    auto& line = hose.addComponent<HoseLine>();
    line.from = playerEnd.transform();
    line.to = tankerEnd.transform();
    // On the right-hand side, from the player's cab to the tanker's rear, where the chase camera sees it.
    line.fromLocal = {1.5f, 2.6f, 1.5f};
    line.toLocal = {1.4f, 2.4f, -4.8f};

    ShapeSpec blast;
    blast.shape = MeshShape::Sphere;
    blast.size = Vec3(5.0f);
    blast.castShadows = false;
    SceneObject& explosion =
        shapeObject(s, "HoseExplosion", &root, blast, material(e, "Explosion", {1.0f, 0.45f, 0.1f}, {1.0f, 0.5f, 0.1f}, 0.8f));
    explosion.setActive(false);

    // The slack bar, top left under the level's notices.
    SceneObject& canvas = missionCanvas(s, parent, "FuelSharingCanvas");
    Image& holder = uiPanel(s, canvas, "DistanceBarHolder", {ui::kTopLeft, ui::kTopLeft, {40, -230}, {520, 96}}, ui::kPanelColor, "panel");
    uiLabel(s, holder.sceneObject(), "Label", "HOSE SLACK", 30, {ui::kTop, ui::kTop, {0, -6}, {500, 40}});
    uiPanel(s, holder.sceneObject(), "Track", {ui::kBottom, ui::kBottom, {0, 12}, {480, 30}}, {0.2f, 0.2f, 0.22f, 1.0f});
    Image& bar = uiPanel(s, holder.sceneObject(), "DistanceBar", {ui::kBottom, ui::kBottom, {0, 12}, {480, 30}},
                         {0.3f, 0.85f, 0.35f, 1.0f});
    bar.type = Image::Type::Filled;
    bar.fillAmount = 1.0f;
    holder.sceneObject().setActive(false);

    auto& fuel = root.addComponent<FuelSharingController>();
    fuel.playerCubeEnd = playerEnd;
    fuel.friendlyTruckCube = tankerEnd;
    fuel.spline = hose;
    fuel.maxAllowedDistance = setup.maxDistance;
    fuel.distanceBar = bar;
    fuel.distanceBarHolder = holder.sceneObject();
    fuel.friendlyTruck = tanker.transform();
    fuel.explosion = explosion;

    Ref<FuelSharingController> fuelRef(fuel);
    Ref<MissionProgress> progressRef(progress);
    auto& starter = root.addComponent<WhenEngineRuns>();
    starter.delay = 1.0f;
    starter.onEngineRunning.add([fuelRef, progressRef] {
        FuelSharingController* f = fuelRef.get();
        if (!f || f->isGameOver()) return;
        f->StartTheLine();
        if (MissionProgress* p = progressRef.get()) p->stepDone();
    });
    auto& arrival = root.addComponent<WhenPlayerArrives>();
    arrival.onArrived.add([fuelRef, progressRef] {
        FuelSharingController* f = fuelRef.get();
        if (!f || f->isGameOver()) return;
        f->DisablePipe();
        if (MissionProgress* p = progressRef.get()) p->stepDone();
    });
}

} // namespace hh
