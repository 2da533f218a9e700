// The food-truck mission: stalls along the route, served in order. Driving into the open stall pulls
// the truck into its serving place and a customer walks up to the hatch; the deliver button (or key)
// hands the food over and the customer walks off. Pedestrians walk the pavements meanwhile. The
// career bay takes the truck once every stall has been served.
#include "gameplay/level.h"
#include "missions/citizen_selector.h"
#include "missions/civilian_controller.h"
#include "missions/food_level_controller.h"
#include "missions/food_truck_checkpoint.h"
#include "missions/mission_progress.h"
#include "platform/anim/animator.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/paths/waypoint_list.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/button.h"
#include "platform/ui/key_binding.h"
#include "scenes/fuel_food_mission_kit.h"
#include "scenes/fuel_food_missions.h"
#include "scenes/mission_models.h"
#include "scenes/scene_kit.h"

namespace hh {

namespace {

Vec3 along(const GroundPose& p, const Vec3& local) {
    // The point is turned by the yaw first and then moved, so offsets stay fixed to the stall
    // whichever way it faces. With yaw 0 at (10, 0, 20), the local point (4.2, 0, -0.6) becomes
    // (14.2, 0, 19.4).
    return p.position + eulerToQuat({0.0f, p.yaw, 0.0f}) * local;
}

/// A pedestrian walking a walkway back and forth, with the walkway's zones on the way.
void buildWalkway(Scene& s, SceneObject& parent, const Walkway& way, int index) {
    const std::string n = "Walkway" + std::to_string(index);
    SceneObject& rig = s.createObject(n, &parent);
    SceneObject& holder = s.createObject("Holder", &rig);
    SceneObject& walker = marker(s, "Pedestrian", &holder, way.from);
    buildPedestrianFigure(s, walker, index + 3);
    auto& body = walker.addComponent<RigidBody>(70.0f);
    // Kinematic, so the follower alone decides where the walker goes and collisions do not push it
    // off its line.
    body.setKinematic(true);
    walker.addComponent<BoxCollider>(Vec3(0.6f, 1.8f, 0.6f), Vec3(0.0f, 0.9f, 0.0f));
    auto& list = s.createObject("Path", &rig).addComponent<WaypointList>();
    // The walker is placed at `from`, so the far end has to come first; with the loop on it then
    // heads back to `from` and starts over.
    list.positions = {way.to, way.from};
    list.loop = true;
    auto& follower = walker.addComponent<WaypointFollower>();
    follower.waypointList = list;
    follower.movementSpeed = CivilianController::kWalkSpeed;
    walker.addComponent<CivilianController>();
    // Uses the Animator that comes with the pedestrian figure, so buildPedestrianFigure has to run
    // before this.
    walker.getComponent<Animator>()->setTrigger("Walk");
    // The zones along the way (a walker yawns, runs a stretch, stretches and calls someone).
    const std::pair<const char*, float> zones[] = {{"Yawn", 0.2f}, {"Run", 0.35f}, {"StopRun", 0.6f}, {"Stretch", 0.75f}, {"Call", 0.92f}};
    // Normalizing needs two different ends; readFoodTruckSetup asks for at least 10 m between
    // them.
    const Vec3 dir = glm::normalize(way.to - way.from);
    for (const auto& [tag, f] : zones) {
        SceneObject& zone = s.createObject(std::string(tag) + "Zone", &rig);
        zone.tag = tag;
        // The fraction places the zone between the two ends: on a 20 m walkway Run sits at 7 m and
        // StopRun at 12 m. The 1 m lift puts the bottom of the 2 m high trigger box level with the
        // walkway.
        zone.transform().setPositionAndRotation(way.from + (way.to - way.from) * f + Vec3(0.0f, 1.0f, 0.0f),
                                                eulerToQuat({0.0f, yawOf(dir), 0.0f}));
        zone.addComponent<BoxCollider>(Vec3(2.0f, 2.0f, 1.0f)).isTrigger = true;
    }
}

} // namespace

void buildFoodTruckMission(Scene& s, const LevelEntry& entry, Level& level, SceneObject& levelObject) {
    Engine& e = s.engine();
    const FoodTruckSetup setup = readFoodTruckSetup(missionSetupField(entry));
    MissionProgress& progress = missionProgressOf(levelObject);
    SceneObject& parent = missionParent(level, levelObject);
    // One step for each stall. Set before the gate is made, because the gate takes the total as a
    // plain number and does not follow later changes.
    progress.total = static_cast<int>(setup.stalls.size());
    shutDestinationUntil(parent, progress, progress.total);

    SceneObject& root = s.createObject("FoodTruck", &parent);
    root.addComponent<FoodTruckDresser>();
    auto& food = root.addComponent<FoodLevelController>();
    Ref<FoodLevelController> foodRef(food);

    SceneObject& canvas = missionCanvas(s, parent, "FoodTruckCanvas");
    // One button serves all the stalls: a press goes to the controller, not to one checkpoint. The
    // callback tests its Ref, so a press without a controller does nothing.
    Button& deliver = uiButton(s, canvas, "DeliverButton", "DELIVER", {ui::kTop, ui::kTop, {0, -280}, {380, 140}}, [foodRef] {
        if (FoodLevelController* f = foodRef.get()) f->DeliverFood();
    });
    deliver.sceneObject().addComponent<KeyBinding>("deliver", std::vector<std::string>{}, false);
    deliver.sceneObject().setActive(false);
    food.deliverButton = deliver.sceneObject();

    Material& parcelMat = material(e, "FoodParcel", {0.85f, 0.6f, 0.3f});
    Material& stopMat = material(e, "FoodStopMarker", {1.0f, 0.65f, 0.15f}, {0.5f, 0.3f, 0.05f}, 0.55f);
    Ref<MissionProgress> progressRef(progress);
    for (std::size_t i = 0; i < setup.stalls.size(); ++i) {
        const GroundPose& at = setup.stalls[i];
        const std::string n = "Stall" + std::to_string(i);
        SceneObject& stallObj = marker(s, n, &root, at.position, at.yaw);
        stallObj.addComponent<BoxCollider>(Vec3(4.0f, 3.0f, 6.0f), Vec3(0.0f, 1.5f, 0.0f)).isTrigger = true;
        auto& stall = stallObj.addComponent<FoodTruckCheckpoint>();
        // Added in the setup's order, which is the order in which the stalls are listed along the
        // route.
        food.foodcheckpoints.emplace_back(stall);
        ShapeSpec mark;
        mark.shape = MeshShape::Plane;
        mark.size = {3.4f, 0.0f, 8.0f};
        // Lifted 5 cm so that the flat marker does not flicker against the ground under it.
        mark.position = {0.0f, 0.05f, 0.0f};
        mark.castShadows = false;
        SceneObject& ground = shapeObject(s, "StopMarker", &stallObj, mark, stopMat);
        SceneObject& booth = marker(s, "Booth", &stallObj, {5.6f, 0.0f, 0.0f});
        buildFoodStall(s, booth, static_cast<int>(i));

        // The stall's camera: over the customer's shoulder onto the hatch.
        SceneObject& camObj = marker(s, "ServingCamera", &stallObj, {4.6f, 3.6f, -9.5f});
        SceneObject& focus = marker(s, "Hatch", &stallObj, {1.6f, 1.8f, 0.0f});
        auto& cam = camObj.addComponent<VirtualCamera>();
        cam.lookAt = focus.transform();
        camObj.setActive(false);
        stall.cam = cam;

        auto& come = s.createObject("ComeWaypoint", &stallObj).addComponent<WaypointList>();
        // Both paths hold world points, hence along(). The way in goes from 4.2 m to 2.3 m beside
        // the stall's centre, close to the hatch marker at 1.6 m; the way out keeps 4.6 m clear
        // and ends 24 m back.
        come.positions = {along(at, {4.2f, 0.0f, -0.6f}), along(at, {2.3f, 0.0f, -0.4f})};
        auto& go = s.createObject("GoWaypoint", &stallObj).addComponent<WaypointList>();
        go.positions = {along(at, {4.6f, 0.0f, -0.6f}), along(at, {4.6f, 0.0f, -24.0f})};
        stall.comeWaypoint = come;
        stall.goWaypoint = go;

        auto& selector = stallObj.addComponent<CitizenSelector>();
        selector.citizenReferenceToGiveTo = stall;
        for (int c = 0; c < setup.customers; ++c) {
            // The candidates stand 0.9 m apart: customer 0 at local z 1.2, customer 2 at 3.0.
            const Vec3 spot = along(at, {4.4f, 0.0f, 1.2f + 0.9f * static_cast<float>(c)});
            SceneObject& customer = marker(s, "Customer" + std::to_string(c), &stallObj, Vec3(0.0f));
            // `spot` is already a world point, so the pose is set in world space here and not
            // through marker(), which places things relative to the stall.
            customer.transform().setPositionAndRotation(spot, eulerToQuat({0.0f, at.yaw + 270.0f, 0.0f}));
            buildPedestrianFigure(s, customer, static_cast<int>(i) * 2 + c);
            auto& walker = customer.addComponent<WaypointFollower>();
            walker.movementSpeed = CivilianController::kWalkSpeed;
            // Switched off and given no path here, so the customer stays at its spot until its
            // follower is enabled.
            walker.setEnabled(false);
            Ref<Animator> anim(customer.getComponent<Animator>());
            walker.onEndReached.add([anim] {
                // Without this the figure would keep its walking animation while standing at the
                // end of a path.
                if (Animator* a = anim.get()) a->setTrigger("Idle");
            });
            selector.citizens.emplace_back(customer);
        }

        ShapeSpec parcel;
        parcel.size = {0.5f, 0.35f, 0.4f};
        parcel.position = {1.3f, 1.7f, -0.4f};
        SceneObject& parcelObj = shapeObject(s, "Food", &stallObj, parcel, parcelMat);
        parcelObj.setActive(false);
        stall.food = parcelObj;

        Ref<SceneObject> camRef(camObj), groundRef(ground);
        // The ground marker is hidden on arrival, and neither of the stall's callbacks here shows
        // it again.
        stall.onTruckArrived.add([camRef, groundRef] {
            if (SceneObject* c = camRef.get()) c->setActive(true);
            if (SceneObject* g = groundRef.get()) g->setActive(false);
        });
        // This step is what the bay gate waits for: with three stalls, the third delivery brings
        // the count to the 3 it needs.
        stall.toDoAfterDelivery.add([camRef, progressRef] {
            if (SceneObject* c = camRef.get()) c->setActive(false);
            if (MissionProgress* p = progressRef.get()) p->stepDone();
        });
    }
    // A setup without walkways has an empty list and gets no pedestrians; the index keeps the
    // rigs' names apart.
    for (std::size_t i = 0; i < setup.walkways.size(); ++i) buildWalkway(s, root, setup.walkways[i], static_cast<int>(i));
}

} // namespace hh
