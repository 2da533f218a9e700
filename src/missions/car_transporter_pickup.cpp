/*
 * Takes the player's car when it enters the trigger and locks it to this slot: control and solid
 * colliders off, body kinematic, then parented here and eased into place over 1 s. EnableSelf arms
 * the slot after 2 s and a pickup disarms it, so each arming takes one car. A final slot also
 * reports completion to its controller.
 */
#include "missions/car_transporter_pickup.h"

#include "missions/car_transporter_controller.h"
#include "missions/car_transporter_two_controller.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/tween_system.h"
#include "platform/vehicle/vehicle_controller.h"

namespace hh {

CarTransporterPickup::CarTransporterPickup() {
    registerMethod("PickupAllowed", [this] { PickupAllowed(); });
    registerMethod("CloseSelf", [this] { CloseSelf(); });
}

void CarTransporterPickup::EnableSelf() {
    sceneObject().setActive(true);
    canPickCar = false;
    invoke("PickupAllowed", 2.0);
}

void CarTransporterPickup::PickupAllowed() { canPickCar = true; }

void CarTransporterPickup::CloseSelf() { onPickupAfer1sec.invoke(); }

void CarTransporterPickup::onTriggerEnter(Collider& other) {
    if (!canPickCar || !other.sceneObject().compareTag("Player")) return;
    VehicleController* car = other.getComponentInParent<VehicleController>();
    if (!car) return;
    // Disarmed first, because a car with several colliders can enter the trigger more than once.
    canPickCar = false;
    m_car = car;
    car->canControl = false;
    // Locked on the deck it must not touch the deck: a kinematic body inside the deck would shove the
    // whole transporter. Every collider goes, not just the first, for a car built of several.
    for (Collider* c : car->getComponentsInChildren<Collider>(true))
        if (!c->isTrigger) c->setEnabled(false);
    if (RigidBody* body = car->rigidBody()) {
        body->setVelocity(Vec3(0.0f));
        body->setAngularVelocity(Vec3(0.0f));
        body->setKinematic(true);
    }
    Transform& t = car->transform();
    t.setParent(&transform(), true);
    tweens().moveLocal(t, Vec3(0.0f), 1.0f);
    // Read after the parenting, so the turn starts from the car's rotation relative to the slot
    // and ends at identity, lined up with it.
    const Quat from = t.localRotation();
    Ref<Transform> moved = t;
    tweens().value(TweenTarget(t), 0.0f, 1.0f, 1.0f, [moved, from](float k) {
        if (Transform* p = moved.get()) p->setLocalRotation(glm::slerp(from, Quat(1.0f, 0.0f, 0.0f, 0.0f), k));
    });
    onPickup.invoke();
    // The delay equals the length of the move, so these callbacks come as the car settles.
    invoke("CloseSelf", 1.0);
    // Completion is reported at once, without waiting for the car to finish moving.
    if (!isFinalOne) return;
    if (isNewTransporterLevel) {
        if (CarTransporterTwoController* c = newController.get()) c->CompletedOp();
    } else if (CarTransporterController* c = controller.get()) {
        c->CompletedOp();
    }
}

} // namespace hh
