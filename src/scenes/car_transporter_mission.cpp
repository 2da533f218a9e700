// A car-transporter level: the truck starts with the transporter coupled and three cars waiting behind
// it; the loading panel lowers and raises the decks (and opens the doors of the enclosed kind), each car
// is driven up onto its slot in turn, and once all are on board the level's destination opens.
#include "events/game_event.h"
#include "events/game_event_listener_mb.h"
#include "gameplay/arrow_look_at.h"
#include "gameplay/destinations.h"
#include "gameplay/level.h"
#include "missions/car_transporter_controller.h"
#include "missions/car_transporter_pickup.h"
#include "missions/car_transporter_two_controller.h"
#include "missions/mission_progress.h"
#include "missions/transporter_mission.h"
#include "missions/transporter_rig.h"
#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/key_binding.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_trailer.h"
#include "scenes/trailer_missions.h"
#include "scenes/trailer_models.h"
#include "scenes/ui_kit.h"
#include "vehicle/chase_camera_settings.h"
#include "vehicle/shift_to_car.h"
#include "vehicle/trailer_coupling.h"

namespace hh {

namespace {

/// Where the cars wait, in the transporter's frame: in a row behind it, clear of the ramps.
Vec3 waitingPlace(int car) {
    const float x = car == 1 ? 6.0f : -6.0f;
    const float z = car == 2 ? -34.0f : -26.0f;
    return {x, 0.0f, z};
}

} // namespace

void buildTransporterMission(Scene& s, const LevelEntry& entry, Level& level, SceneObject& levelObject, bool withDoors) {
    Engine& e = s.engine();
    const TransporterSetup setup =
        readTransporterSetup(JsonField(entry.missionSetup, "content/levels.json", entry.name + ".missionSetup"));
    MissionProgress* progress = levelObject.getComponent<MissionProgress>();
    if (progress) progress->total = withDoors ? 4 : 3; // each car, and the doors closed behind them

    SceneObject& missionObj = s.createObject("TransporterMission", &levelObject);
    missionObj.setActive(false);
    level.toOpen.emplace_back(missionObj);
    TransporterModel model = buildCarTransporter(s, withDoors ? "EnclosedTransporter" : "CarTransporter", &missionObj, withDoors);
    model.rig.root->transform().setPositionAndRotation(entry.start.position, eulerToQuat({0.0f, entry.start.yaw, 0.0f}));

    GameEvent& start = e.assets().get<GameEvent>("TransporterMissionStart");
    auto& attach = model.rig.coupling->addComponent<AttachTrailer>();
    attach.truckTrailer = *model.rig.trailer;
    attach.offsetFromHitches = true;
    attach.autoAttach = true;
    attach.dontAttach = true; // coupled from the start, never by a touch
    attach.onTrailerAttached = &e.assets().get<GameEvent>(kTrailerAttachedEvent);
    attach.listener.Event = &start;

    // The loading panel: the deck buttons (and the door buttons), each with the player's key.
    SceneObject& panel = uiCanvas(s, "LoadingPanel", 2);
    panel.setActive(false);
    missionObj.addComponent<TransporterMission>();
    auto& mission = *missionObj.getComponent<TransporterMission>();
    Ref<TransporterMission> m(mission);
    // The door buttons sit beside the panel: closing the doors comes after the loading has ended.
    SceneObject& doorPanel = uiCanvas(s, "DoorPanel", 2);
    doorPanel.setActive(false);
    if (withDoors) level.toOpen.emplace_back(doorPanel); // only in its own level
    const auto button = [&](const char* name, const char* label, float y, void (TransporterMission::*press)(), const char* action,
                            SceneObject* on = nullptr) {
        Button& b = uiButton(s, on ? *on : panel, name, label, {ui::kRight, ui::kRight, {-40, y}, {330, 100}}, [m, press] {
            if (TransporterMission* t = m.get()) (t->*press)();
        });
        b.sceneObject().addComponent<KeyBinding>(action, std::vector<std::string>{}, false);
        b.sceneObject().setActive(false);
        return Ref<Button>(b);
    };
    mission.openTopButton = button("LowerTopDeck", "Lower top deck", 220, &TransporterMission::PressOpenTop, "ramp_lower");
    mission.closeTopButton = button("RaiseTopDeck", "Raise top deck", 220, &TransporterMission::PressCloseTop, "ramp_raise");
    mission.openBottomButton = button("LowerBottomDeck", "Lower bottom deck", 100, &TransporterMission::PressOpenBottom, "ramp_lower");
    if (withDoors) {
        mission.openDoorButton = button("OpenDoors", "Open rear doors", 340, &TransporterMission::PressOpenDoors, "rear_doors", &doorPanel);
        mission.closeDoorButton = button("CloseDoors", "Close rear doors", 340, &TransporterMission::PressCloseDoors, "rear_doors", &doorPanel);
    }

    TransporterLoading* loading = nullptr;
    if (withDoors) {
        auto& c = missionObj.addComponent<CarTransporterTwoController>();
        c.openDoorButton = Ref<SceneObject>(&mission.openDoorButton->sceneObject());
        c.closeDoorButton = Ref<SceneObject>(&mission.closeDoorButton->sceneObject());
        mission.withDoors = c;
        loading = &c;
    } else {
        loading = &missionObj.addComponent<CarTransporterController>();
    }
    loading->animatorController = *model.parts;
    loading->OpenTopButton = Ref<SceneObject>(&mission.openTopButton->sceneObject());
    loading->CloseTopButton = Ref<SceneObject>(&mission.closeTopButton->sceneObject());
    loading->OpenBottomButton = Ref<SceneObject>(&mission.openBottomButton->sceneObject());
    // The bottom deck closes by itself behind the last car.
    loading->controllerCanvas = panel;
    for (int car = 0; car < 3; ++car) {
        auto& tracks = car == 0 ? loading->car1Tracks : car == 1 ? loading->car2Tracks : loading->car3Tracks;
        for (SceneObject* t : model.tracks[static_cast<size_t>(car)]) tracks.emplace_back(*t);
    }
    mission.loading = *loading;
    mission.progress = progress;

    std::array<SceneObject*, 3> cars{};
    for (int car = 0; car < 3; ++car) {
        SceneObject& c = buildLoadCar(s, "LoadCar" + std::to_string(car + 1), &missionObj, setup.carColors[static_cast<size_t>(car)]);
        cars[static_cast<size_t>(car)] = &c;
        mission.cars[static_cast<size_t>(car)] = *c.getComponent<ShiftToCar>();
        auto& slot = model.slots[static_cast<size_t>(car)]->addComponent<CarTransporterPickup>();
        slot.isFinalOne = car == 2;
        slot.isNewTransporterLevel = withDoors;
        if (withDoors) slot.newController = *static_cast<CarTransporterTwoController*>(loading);
        else slot.controller = *static_cast<CarTransporterController*>(loading);
        mission.slots[static_cast<size_t>(car)] = slot;
    }

    // When the truck is in the scene: couple the transporter, set the cars out behind it and begin.
    auto& spawned = missionObj.addComponent<GameEventListenerCallbackList>();
    spawned.listener.Event = &e.assets().get<GameEventVSceneObject>("onCarInstantiated");
    Ref<GameEvent> startRef(&start);
    Ref<AttachTrailer> attachRef(attach);
    Ref<Transform> rigRef(model.rig.root->transform());
    std::array<Ref<Transform>, 3> carRefs{cars[0]->transform(), cars[1]->transform(), cars[2]->transform()};
    spawned.toInvokeOnRaise.add([&e, m, startRef, attachRef, rigRef, carRefs] {
        auto* carEvent = e.assets().find<GameEventVSceneObject>("onCarInstantiated");
        SceneObject* truckObj = carEvent ? carEvent->toAssign.get() : nullptr;
        VehicleController* truck = truckObj ? truckObj->getComponent<VehicleController>() : nullptr;
        if (!truck || !attachRef) return;
        if (const auto* own = truckObj->getComponent<ChaseCameraSettings>()) {
            VehicleCameraConfig rig = own->config;
            rig.distance += 14.0f;
            rig.height += 3.5f;
            attachRef->CameraConfig = rig;
        }
        if (GameEvent* ev = startRef.get()) ev->Raise();
        Transform* rig = rigRef.get();
        for (int i = 0; i < 3; ++i) {
            if (Transform* c = carRefs[static_cast<size_t>(i)].get(); c && rig)
                c->setPositionAndRotation(rig->transformPoint(waitingPlace(i)), rig->rotation());
        }
        if (TransporterMission* t = m.get()) t->Begin(*truck);
    });

    // All on board: the destination opens and the arrow points to it.
    level.toDoOnStartLevel.add([&e, m] {
        auto* career = e.findObjectOfType<NewCareerFinalDestination>(true);
        if (!career) return;
        career->sceneObject().setActive(false);
        Ref<SceneObject> dest(&career->sceneObject());
        Ref<ArrowLookAt> arrow(e.findObjectOfType<ArrowLookAt>(true));
        if (TransporterMission* t = m.get())
            t->onLoaded.add([dest, arrow] {
                if (SceneObject* d = dest.get()) {
                    d->setActive(true);
                    if (ArrowLookAt* a = arrow.get()) a->ChangeTarget(d->transform());
                }
            });
    });
}

} // namespace hh
