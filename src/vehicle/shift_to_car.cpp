/*
 * Takes a vehicle from idle, with its controller off and its body kinematic, to driven and then to
 * pinned. Initiate enables the controller, frees the body and registers the player vehicle;
 * CompleteTask undoes this and starts a routine that records the local position a second later.
 * From then on update writes that position back every frame, and Initiate does nothing, since the
 * pin is not cleared again.
 */
#include "vehicle/shift_to_car.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"

namespace hh {

void ShiftToCar::setBodyKinematic(bool kinematic) {
    if (RigidBody* body = getComponent<RigidBody>()) body->setKinematic(kinematic);
}

void ShiftToCar::start() {
    if (m_driven) return; // handed over before it started
    if (VehicleController* v = vehicle.get()) v->setEnabled(false);
    setBodyKinematic(true);
}

void ShiftToCar::Initiate() {
    // A pinned vehicle stays where it was put.
    if (stop) return;
    VehicleController* v = vehicle.get();
    if (!v) return;
    v->setEnabled(true);
    v->canControl = true;
    setBodyKinematic(false);
    VehicleRegistry::of(engine()).registerPlayerVehicle(*v, true, true);
    m_driven = true;
    for (const Ref<SceneObject>& o : toCloseOnShift)
        if (SceneObject* obj = o.get()) obj->setActive(false);
}

void ShiftToCar::CallInitiateWithWait(float time) { startRoutine(initiateAfter(time)); }

Routine ShiftToCar::initiateAfter(double seconds) {
    // A zero or negative wait still yields until the next frame, so Initiate does not run inside
    // the caller's own call.
    if (seconds > 0.0) {
        co_await waitForSecondsRealtime(seconds);
    } else {
        co_await nextFrame();
    }
    Initiate();
}

void ShiftToCar::CompleteTask() {
    VehicleRegistry& registry = VehicleRegistry::of(engine());
    VehicleController* v = vehicle.get();
    // Another vehicle may have become the player's by now, and its registration must stay.
    if (v && registry.playerVehicle() == v) registry.deregisterPlayerVehicle();
    setBodyKinematic(true);
    if (v) v->setEnabled(false);
    m_driven = false;
    for (const Ref<SceneObject>& o : toCloseOnShift)
        if (SceneObject* obj = o.get()) obj->setActive(true);
    startRoutine(pinAfterSettling());
}

Routine ShiftToCar::pinAfterSettling() {
    // Whatever still moves it (a tween into a slot) has finished within the second.
    co_await waitForSeconds(1.0);
    if (stop) co_return;
    stopPosition = transform().localPosition();
    stop = true;
}

void ShiftToCar::update() {
    if (stop) transform().setLocalPosition(stopPosition);
}

} // namespace hh
