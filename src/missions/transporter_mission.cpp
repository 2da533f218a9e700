/*
 * Runs the loading as a state machine on m_phase: a press or a slot's report acts only in the
 * phase that expects it, so early and repeated calls fall through. Begin hooks the slots and opens
 * the first phase. From then on a deck press leads to handOver, the car's slot reports to
 * carLoaded, and that hands over the next car, gives the truck back or goes on to the closing
 * steps and finish. m_car names the car whose report counts.
 */
#include "missions/transporter_mission.h"

#include "missions/car_transporter_controller.h"
#include "missions/car_transporter_pickup.h"
#include "missions/car_transporter_two_controller.h"
#include "missions/mission_progress.h"
#include "missions/transporter_rig.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "vehicle/shift_to_car.h"

namespace hh {

namespace {
void show(const Ref<Button>& b, bool on) {
    if (Button* button = b.get()) button->sceneObject().setActive(on);
}
} // namespace

std::string TransporterMission::phaseName(Phase p) {
    switch (p) {
    case Phase::Idle: return "idle";
    case Phase::OpenDoors: return "open doors";
    case Phase::OpenTop: return "open top";
    case Phase::DriveCar: return "drive car";
    case Phase::CloseTop: return "close top";
    case Phase::OpenBottom: return "open bottom";
    case Phase::CloseDoors: return "close doors";
    case Phase::Done: return "done";
    }
    return "";
}

void TransporterMission::Begin(VehicleController& playerTruck) {
    // A second call would hook the slots again, so that each report came twice.
    if (m_phase != Phase::Idle) return;
    truck = playerTruck;
    for (size_t i = 0; i < slots.size(); ++i) {
        CarTransporterPickup* slot = slots[i].get();
        if (!slot) continue;
        const int car = static_cast<int>(i);
        // The callback holds a Ref and tests it, so a slot's late report does nothing once the
        // mission no longer resolves.
        Ref<TransporterMission> self(*this);
        // Taken back a second after its slot took it, when it has come to rest there.
        slot->onPickupAfer1sec.add([self, car] {
            if (TransporterMission* m = self.get()) m->carLoaded(car);
        });
    }
    if (TransporterLoading* l = loading.get()) l->Inititate();
    // Loading begins with the doors, or with the top deck.
    for (const auto* b : {&openTopButton, &closeTopButton, &openBottomButton, &closeDoorButton}) show(*b, false);
    // Without withDoors the door phase is skipped here, and by the same test in carLoaded at the
    // end.
    if (withDoors) {
        show(openDoorButton, true);
        m_phase = Phase::OpenDoors;
    } else {
        show(openTopButton, true);
        m_phase = Phase::OpenTop;
    }
}

void TransporterMission::PressOpenDoors() {
    if (m_phase != Phase::OpenDoors) return;
    if (CarTransporterTwoController* c = withDoors.get()) c->OpenDoors();
    show(openTopButton, true);
    m_phase = Phase::OpenTop;
}

void TransporterMission::PressOpenTop() {
    if (m_phase != Phase::OpenTop) return;
    if (TransporterLoading* l = loading.get()) l->TopButton(true);
    m_car = 0;
    handOver(0, handOverDelay);
}

void TransporterMission::PressCloseTop() {
    if (m_phase != Phase::CloseTop) return;
    if (TransporterLoading* l = loading.get()) l->TopButton(false);
    m_phase = Phase::OpenBottom;
}

void TransporterMission::PressOpenBottom() {
    if (m_phase != Phase::OpenBottom) return;
    if (TransporterLoading* l = loading.get()) l->BottomButton(true);
    m_car = 2;
    handOver(2, handOverDelay);
}

void TransporterMission::PressCloseDoors() {
    if (m_phase != Phase::CloseDoors) return;
    if (CarTransporterTwoController* c = withDoors.get()) c->CloseDoors();
    if (MissionProgress* p = progress.get()) p->stepDone();
    finish();
}

// Common to all three cars: locks the truck, enables the car's slot and starts the shift into the
// car after the delay in seconds. The car must be 0 to 2, as it indexes both arrays.
void TransporterMission::handOver(int car, float delay) {
    m_phase = Phase::DriveCar;
    // The truck stands on its brakes while the player is in the car.
    if (VehicleController* t = truck.get()) {
        // The inputs are cleared first, so that throttle or steering held at the moment of the
        // change doesn't stay applied.
        t->inputs() = VehicleInputs{};
        t->inputs().handbrake = true;
        t->canControl = false;
    }
    if (CarTransporterPickup* slot = slots[static_cast<size_t>(car)].get()) slot->EnableSelf();
    if (ShiftToCar* shift = cars[static_cast<size_t>(car)].get()) shift->CallInitiateWithWait(delay);
}

// Gives control back and registers the truck as the player vehicle again, so that code asking the
// registry gets the truck and not the car just parked.
void TransporterMission::backToTruck() {
    VehicleController* t = truck.get();
    if (!t) return;
    t->canControl = true;
    VehicleRegistry::of(engine()).registerPlayerVehicle(*t);
}

void TransporterMission::carLoaded(int car) {
    // With m_car at 1, a repeated report from slot 0 is dropped here and can't mark a second step
    // done.
    if (m_phase != Phase::DriveCar || car != m_car) return;
    if (ShiftToCar* shift = cars[static_cast<size_t>(car)].get()) shift->CompleteTask();
    // One step for each car, and PressCloseDoors adds one: 4 steps with doors, 3 without.
    if (MissionProgress* p = progress.get()) p->stepDone();
    TransporterLoading* l = loading.get();
    if (car == 0) {
        // The second car goes on the top deck's rear, over the same ramps.
        if (l) l->EnableSecondCarTracks();
        m_car = 1;
        // The truck stays locked, since the player goes straight on to the next car. The deck is
        // already open, so a short wait replaces handOverDelay.
        handOver(1, 0.5f);
        return;
    }
    backToTruck();
    if (car == 1) {
        // m_car stays at 1 until PressOpenBottom moves it to 2.
        m_phase = Phase::CloseTop;
        return;
    }
    // The last car is in: the flap comes up behind it and no guide is left on show.
    if (l) {
        l->HideAllTracks();
        if (TransporterRig* rig = l->animatorController.get()) rig->SetTrigger("CloseBottom");
    }
    m_car = 3;
    if (withDoors) {
        show(closeDoorButton, true);
        m_phase = Phase::CloseDoors;
        return;
    }
    finish();
}

// Called from PressCloseDoors, or from carLoaded when there are no doors. The phase is set before
// the callbacks run, so they already see Done.
void TransporterMission::finish() {
    if (m_phase == Phase::Done) return;
    m_phase = Phase::Done;
    onLoaded.invoke();
}

// Null in Idle, DriveCar and Done, when no press is awaited.
Button* TransporterMission::nextButton() const {
    switch (m_phase) {
    case Phase::OpenDoors: return openDoorButton.get();
    case Phase::OpenTop: return openTopButton.get();
    case Phase::CloseTop: return closeTopButton.get();
    case Phase::OpenBottom: return openBottomButton.get();
    case Phase::CloseDoors: return closeDoorButton.get();
    default: return nullptr;
    }
}

} // namespace hh
