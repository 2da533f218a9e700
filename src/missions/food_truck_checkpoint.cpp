/*
 * Takes a stall through one visit, tracked by m_serving and m_served: waiting, serving, served.
 * The player's truck entering the trigger starts the visit: the truck is tweened into place, the
 * camera raised and the customer sent along the arrival path. MoveFoodToCitizen() ends the
 * serving, sends the parcel over and starts the coroutine that walks the customer away. The stall
 * never returns to waiting.
 */
#include "missions/food_truck_checkpoint.h"

#include "platform/anim/animator.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/paths/waypoint_list.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/tween_system.h"
#include "platform/vehicle/vehicle_controller.h"

namespace hh {

void FoodTruckCheckpoint::setOpen(bool open) {
    // Being open is simply the collider being enabled; there is no separate flag to keep in step.
    if (Collider* own = getComponent<Collider>()) own->setEnabled(open);
}

bool FoodTruckCheckpoint::isOpen() const {
    const Collider* own = getComponent<Collider>();
    return own && own->enabled();
}

void FoodTruckCheckpoint::fireCustomer(const char* trigger) {
    if (const Transform* c = citizensTransform.get()) {
        if (auto* anim = c->sceneObject().getComponent<Animator>()) anim->setTrigger(trigger);
    }
}

void FoodTruckCheckpoint::onTriggerEnter(Collider& other) {
    VehicleController* vehicle = other.getComponentInParent<VehicleController>();
    // The collider that enters must itself carry the "Player" tag, while the vehicle may sit on
    // any of its parents.
    if (!vehicle || !other.sceneObject().compareTag("Player") || m_serving || m_served) return;
    // A stall is served once.
    setOpen(false);
    m_serving = true;
    m_truck = vehicle;
    // The truck is carried into place, then handed back to its own physics, at a standstill.
    RigidBody* body = vehicle->rigidBody();
    // Kinematic during the tween, so that gravity and contacts do not fight the movement; the
    // speeds are cleared first.
    if (body) {
        body->setVelocity(Vec3(0.0f));
        body->setAngularVelocity(Vec3(0.0f));
        body->setKinematic(true);
    }
    Transform& t = vehicle->transform();
    // The callback runs a second later, when the truck may be gone, so it holds a Ref and checks
    // it instead of keeping a raw pointer.
    Ref<VehicleController> truckRef = *vehicle;
    tweens().move(t, transform().position(), 1.0f).onComplete([truckRef] {
        VehicleController* v = truckRef.get();
        if (!v || !v->rigidBody()) return;
        v->rigidBody()->setKinematic(false);
        v->rigidBody()->setVelocity(Vec3(0.0f));
        v->rigidBody()->setAngularVelocity(Vec3(0.0f));
    });
    tweens().rotate(t, transform().rotation(), 1.0f);
    // A high priority, meant to put this camera ahead of the others; nothing here lowers it again.
    if (VirtualCamera* c = cam.get()) c->priority = 200;
    if (const Transform* customer = citizensTransform.get()) {
        if (auto* walker = customer->sceneObject().getComponent<WaypointFollower>()) {
            // The path is set before the follower is enabled, so it does not set off along an old
            // one.
            walker->waypointList = comeWaypoint;
            walker->setEnabled(true);
        }
    }
    fireCustomer("Walk");
    onTruckArrived.invoke();
}

void FoodTruckCheckpoint::MoveFoodToCitizen() {
    // Makes a second call harmless: the food is handed over once, and only while a truck is
    // parked.
    if (!m_serving) return;
    m_serving = false;
    m_served = true;
    SceneObject* parcel = food.get();
    const Transform* customer = citizensTransform.get();
    if (parcel && customer) {
        parcel->setActive(true);
        Ref<SceneObject> parcelRef = *parcel;
        // Real time, like the customer's wait: the parcel arrives as the customer turns to leave.
        tweens()
            .move(parcel->transform(), customer->position() + Vec3(0.0f, 1.0f, 0.0f), 1.5f)
            .setUpdate(true)
            .onComplete([parcelRef] {
                if (SceneObject* p = parcelRef.get()) p->setActive(false);
            });
    }
    startRoutine(sendCustomerAway());
}

Routine FoodTruckCheckpoint::sendCustomerAway() {
    // Equal to the parcel's flight time; change both together.
    co_await waitForSecondsRealtime(1.5);
    if (const Transform* customer = citizensTransform.get()) {
        if (auto* walker = customer->sceneObject().getComponent<WaypointFollower>()) {
            walker->waypointList = goWaypoint;
            // The follower has already been used for the arrival, so it is stopped, given the new
            // path and restarted before it moves again.
            walker->setEnabled(false);
            walker->restart();
            walker->setEnabled(true);
        }
    }
    fireCustomer("Walk");
    toDoAfterDelivery.invoke();
}

} // namespace hh
