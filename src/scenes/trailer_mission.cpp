// A trailer delivery: the trailer waits behind the truck's start (or is coupled at once), is hauled
// through the level's checkpoints and dropped in the bay at the level's destination, which clears it.
#include "events/game_event.h"
#include "events/game_event_listener_mb.h"
#include "gameplay/destinations.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/level.h"
#include "missions/mission_progress.h"
#include "missions/trailer_drop_bay.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_trailer.h"
#include "scenes/scene_kit.h"
#include "scenes/trailer_missions.h"
#include "scenes/trailer_models.h"
#include "vehicle/chase_camera_settings.h"
#include "vehicle/trailer_coupling.h"

namespace hh {

namespace {

/// The painted outline of the drop bay, long enough for the rig, behind the destination point.
void bayMarking(Scene& s, SceneObject& bay) {
    Material& paint = material(s.engine(), "BayPaint", {0.95f, 0.85f, 0.2f}, {0.3f, 0.25f, 0.0f});
    const float length = 24.0f, width = 5.0f, back = -8.0f;
    const struct {
        Vec3 at, size;
    } lines[] = {{{-width * 0.5f, 0.03f, back}, {0.25f, 0.02f, length}},
                 {{width * 0.5f, 0.03f, back}, {0.25f, 0.02f, length}},
                 {{0.0f, 0.03f, back + length * 0.5f}, {width, 0.02f, 0.25f}},
                 {{0.0f, 0.03f, back - length * 0.5f}, {width, 0.02f, 0.25f}}};
    for (const auto& l : lines) {
        ShapeSpec p;
        p.size = l.size;
        p.position = l.at;
        p.castShadows = false;
        shapeObject(s, "BayLine", &bay, p, paint);
    }
}

} // namespace

void buildTrailerMission(Scene& s, const LevelEntry& entry, Level& level, SceneObject& levelObject) {
    Engine& e = s.engine();
    const TrailerSetup setup = readTrailerSetup(JsonField(entry.missionSetup, "content/levels.json", entry.name + ".missionSetup"));
    MissionProgress* progress = levelObject.getComponent<MissionProgress>();
    if (progress) progress->total = 2; // coupled, dropped in the bay
    Ref<MissionProgress> progressRef(progress);

    SceneObject& mission = s.createObject("TrailerMission", &levelObject);
    mission.setActive(false);
    level.toOpen.emplace_back(mission);
    const GroundPose pose = setup.autoAttach ? entry.start : setup.trailer;
    TrailerModel model = buildBoxTrailer(s, "Trailer", &mission, setup.color);
    model.root->transform().setPositionAndRotation(pose.position, eulerToQuat({0.0f, pose.yaw, 0.0f}));

    GameEvent& start = e.assets().get<GameEvent>("TrailerMissionStart");
    GameEvent& attached = e.assets().get<GameEvent>(kTrailerAttachedEvent);
    GameEvent& drop = e.assets().get<GameEvent>(kDropTrailerEvent);
    auto& attach = model.coupling->addComponent<AttachTrailer>();
    attach.truckTrailer = *model.trailer;
    attach.offsetFromHitches = true;
    attach.autoAttach = setup.autoAttach;
    attach.onTrailerAttached = &attached;
    attach.listener.Event = &start;
    auto& detach = mission.addComponent<DetachTrailer>();
    detach.truckTrailer = *model.trailer;
    detach.attachTrailer = attach;
    detach.listener.Event = &drop;

    // When the truck is in the scene: the camera framing of the rig and of the truck alone, then the
    // mission's start (which couples an auto-attached trailer).
    Ref<AttachTrailer> attachRef(attach);
    Ref<DetachTrailer> detachRef(detach);
    auto& spawned = mission.addComponent<GameEventListenerCallbackList>();
    spawned.listener.Event = &e.assets().get<GameEventVSceneObject>("onCarInstantiated");
    Ref<GameEvent> startRef(&start);
    spawned.toInvokeOnRaise.add([attachRef, detachRef, startRef, &e] {
        auto* carEvent = e.assets().find<GameEventVSceneObject>("onCarInstantiated");
        SceneObject* truck = carEvent ? carEvent->toAssign.get() : nullptr;
        const auto* own = truck ? truck->getComponent<ChaseCameraSettings>() : nullptr;
        if (own && attachRef && detachRef) {
            VehicleCameraConfig rig = own->config;
            // Far enough back and high enough to see the truck over the trailer.
            rig.distance += 12.0f;
            rig.height += 5.0f;
            rig.pitchAngle += 4.0f;
            attachRef->CameraConfig = rig;
            detachRef->cameraConfig = own->config;
        }
        if (GameEvent* ev = startRef.get()) ev->Raise();
    });
    auto& coupled = mission.addComponent<GameEventListenerCallbackList>();
    coupled.listener.Event = &attached;
    coupled.toInvokeOnRaise.add([progressRef] {
        if (MissionProgress* p = progressRef.get()) p->stepDone();
    });

    // The bay at the destination; the delivery clears the level a moment after the drop.
    SceneObject& bay = marker(s, "TrailerBay", &mission, entry.destination.position, entry.destination.yaw);
    bayMarking(s, bay);
    auto& dropBay = bay.addComponent<TrailerDropBay>();
    dropBay.trailer = *model.trailer;
    dropBay.dropEvent = &drop;
    auto& clear = bay.addComponent<DelayedCallbackListPlay>();
    Ref<DelayedCallbackListPlay> clearRef(clear);
    auto gc = std::make_shared<Ref<GameControllerScript>>();
    dropBay.onDropped.add([progressRef, clearRef] {
        if (MissionProgress* p = progressRef.get()) p->stepDone();
        if (DelayedCallbackListPlay* c = clearRef.get()) c->PlayEventDelay(3.0f);
    });
    clear.toPlay.add([gc] {
        if (GameControllerScript* g = gc->get(); g && !g->levelOver()) g->LevelClear();
    });
    // The career bay would take the truck in with its trailer still coupled: this level ends in its
    // own bay instead. Found once, when the level opens.
    level.toDoOnStartLevel.add([&e, gc] {
        *gc = e.findObjectOfType<GameControllerScript>(true);
        if (auto* career = e.findObjectOfType<NewCareerFinalDestination>(true)) career->sceneObject().setActive(false);
    });
}

} // namespace hh
