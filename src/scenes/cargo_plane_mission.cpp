// The cargo-plane mission: the level opens on a cut-scene of the plane coming in to land (13 s), then
// of its rear door lowering (4 s); the player's truck waits meanwhile. Then the player drives to the
// career bay at the foot of the cargo ramp.
#include "gameplay/level.h"
#include "missions/cargo_plane_controller.h"
#include "missions/mission_progress.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/tween/tween_system.h"
#include "scenes/fuel_food_mission_kit.h"
#include "scenes/fuel_food_missions.h"
#include "scenes/mission_models.h"
#include "scenes/scene_kit.h"

namespace hh {

// Builds the set, then hangs the cut-scene on the clock's three callback lists: the start flies
// the plane in, the landing swaps the cameras and moves the door, and the end gives control back.
// Progress has two steps, one from the end of the cut-scene and one from the player's arrival.
void buildCargoPlaneMission(Scene& s, const LevelEntry& entry, Level& level, SceneObject& levelObject) {
    const CargoPlaneSetup setup = readCargoPlaneSetup(missionSetupField(entry));
    MissionProgress& progress = missionProgressOf(levelObject);
    SceneObject& parent = missionParent(level, levelObject);
    progress.total = 2; // the plane landed and opened; the truck at its ramp
    // The 1 is the step that the cut-scene's end reports, so the destination stays shut until
    // then.
    shutDestinationUntil(parent, progress, 1);

    SceneObject& root = s.createObject("CargoPlane", &parent);
    // The offsets below are made from forward and right, so the cameras and the approach turn with
    // the plane's yaw.
    const Quat facing = eulerToQuat({0.0f, setup.plane.yaw, 0.0f});
    const Vec3 forward = facing * Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 right = facing * Vec3(1.0f, 0.0f, 0.0f);
    const Vec3 parked = setup.plane.position;
    // It comes in from behind, low over the fields, nose first.
    const Vec3 approach = parked - forward * 520.0f + Vec3(0.0f, 60.0f, 0.0f);
    SceneObject& plane = marker(s, "Plane", &root, approach, setup.plane.yaw);
    SceneObject& door = buildCargoPlane(s, plane);

    // The camera stands near the parking place and looks at the moving plane, so it follows the
    // approach. Both cameras have priority 300; what chooses between them is which object is
    // active.
    SceneObject& midAir = marker(s, "MidAirCamera", &root, parked + right * 70.0f - forward * 30.0f + Vec3(0.0f, 14.0f, 0.0f));
    auto& midCam = midAir.addComponent<VirtualCamera>();
    midCam.lookAt = plane.transform();
    midCam.priority = 300;
    midAir.setActive(false);
    // A child of the plane, so the point the door camera looks at keeps its place on the plane.
    SceneObject& doorFocus = marker(s, "DoorFocus", &plane, {0.0f, 3.0f, -18.0f});
    SceneObject& atDoor = marker(s, "CargoDoorCamera", &root, parked - forward * 38.0f + right * 12.0f + Vec3(0.0f, 6.0f, 0.0f));
    auto& doorCam = atDoor.addComponent<VirtualCamera>();
    doorCam.lookAt = doorFocus.transform();
    doorCam.priority = 300;
    atDoor.setActive(false);

    auto& lock = root.addComponent<PlayerControlLock>();
    auto& clock = root.addComponent<CargoPlaneController>();
    clock.midAirCam = midAir;
    clock.cargoDoorCam = atDoor;
    // The callbacks run after this function has returned, so they hold Refs and test each one
    // before use; an object may have been destroyed by then.
    Ref<SceneObject> planeRef(plane), doorRef(door), midRef(midAir), doorCamRef(atDoor);
    Ref<PlayerControlLock> lockRef(lock);
    Ref<MissionProgress> progressRef(progress);
    clock.toDoOnStart.add([planeRef, midRef, parked] {
        if (SceneObject* m = midRef.get()) m->setActive(true);
        if (SceneObject* p = planeRef.get()) {
            tweens()
                .move(p->transform(), parked, static_cast<float>(CargoPlaneController::kLandingAt))
                .setEase(Ease::Linear)
                .setUpdate(true);
        }
    });
    clock.toDoOnLanding.add([planeRef, doorRef, midRef, doorCamRef, parked] {
        // Sets the exact parking place, whatever point the move has reached by now.
        if (SceneObject* p = planeRef.get()) p->transform().setPosition(parked);
        if (SceneObject* m = midRef.get()) m->setActive(false);
        if (SceneObject* c = doorCamRef.get()) c->setActive(true);
        if (SceneObject* d = doorRef.get()) {
            // Turns the door from 0 to -72 degrees about its x axis in 3 seconds, inside the 4 the
            // door shot lasts.
            tweens().value(TweenTarget(*d), 0.0f, -72.0f, 3.0f, [doorRef](float a) {
                if (SceneObject* dd = doorRef.get()) dd->transform().setLocalRotation(eulerToQuat({a, 0.0f, 0.0f}));
            }).setUpdate(true);
        }
    });
    clock.toDoOnCutSceneEnd.add([doorCamRef, lockRef, progressRef] {
        if (SceneObject* c = doorCamRef.get()) c->setActive(false);
        if (PlayerControlLock* l = lockRef.get()) l->release();
        if (MissionProgress* p = progressRef.get()) p->stepDone();
    });
    auto& arrival = root.addComponent<WhenPlayerArrives>();
    arrival.onArrived.add([progressRef] {
        if (MissionProgress* p = progressRef.get()) p->stepDone();
    });
    (void)entry;
}

} // namespace hh
