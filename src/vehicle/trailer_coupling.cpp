/*
 * Hangs a trailer on the player's truck and later releases it, with the camera following each
 * change. Coupling parents the trailer to the truck, lines it up, and only then asks the trailer
 * to attach. Detaching does the reverse, blocks the trigger from coupling again and lets the
 * camera go for a second before it returns to the truck. Both sides look the truck and camera up
 * in the registry when needed, so they act on the current player vehicle.
 */
#include "vehicle/trailer_coupling.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_trailer.h"

namespace hh {

void AttachTrailer::Initiate() {
    VehicleTrailer* trailer = truckTrailer.get();
    VehicleRegistry& registry = VehicleRegistry::of(engine());
    VehicleController* truck = registry.playerVehicle();
    if (!trailer || !truck) return;
    if (trailer->attachedVehicle() == truck) return;
    Transform& t = trailer->transform();
    t.setParent(&truck->transform());
    // Gives the trailer the truck's rotation; the position set here is replaced by the local
    // offset below.
    t.setPositionAndRotation(truck->transform().position(), truck->transform().rotation());
    // Brings the two hitch points together: a truck hitch at z -3 and a trailer hitch at z 4 give
    // -7, and -7 + 4 is -3 again.
    if (offsetFromHitches) offsetFromCar = truck->hitchPoint - trailer->hitchPoint;
    t.setLocalPosition(offsetFromCar);
    // A refused coupling returns here, so the camera change, the count and the event happen only
    // after a successful one.
    if (!trailer->attachTo(*truck)) {
        engine().log().errorf("{} could not couple {} to {}", describe(), trailer->describe(), truck->describe());
        return;
    }
    if (RigidBody* body = trailer->rigidBody()) body->setKinematic(false);
    if (VehicleCamera* cam = registry.playerCamera()) cam->applyConfig(CameraConfig);
    ++m_couplings;
    if (GameEvent* e = onTrailerAttached.get()) e->Raise();
}

void AttachTrailer::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    if (autoAttach) Initiate();
}

void AttachTrailer::onTriggerEnter(Collider& other) {
    if (dontAttach || !other.sceneObject().compareTag("Player")) return;
    // Only the player's own vehicle couples: a car being loaded nearby is "Player" too while driven.
    VehicleController* touching = other.getComponentInParent<VehicleController>();
    if (!touching || touching != VehicleRegistry::of(engine()).playerVehicle()) return;
    Initiate();
}

DetachTrailer::DetachTrailer() { registerMethod("ResetCamera", [this] { ResetCamera(); }); }

void DetachTrailer::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    Detach();
}

void DetachTrailer::Detach() {
    VehicleTrailer* trailer = truckTrailer.get();
    if (!trailer || !trailer->isAttached()) return;
    trailer->detach();
    // Left in the world where it stands, no longer carried by the truck's transform.
    trailer->transform().setParent(nullptr, true);
    // Stops only the trigger, as Initiate does not check this flag and an event with autoAttach
    // can still couple.
    if (AttachTrailer* a = attachTrailer.get()) a->dontAttach = true;
    invoke("ResetCamera", 1.0);
    if (VehicleCamera* cam = VehicleRegistry::of(engine()).playerCamera()) cam->dropTarget();
}

void DetachTrailer::ResetCamera() {
    VehicleRegistry& registry = VehicleRegistry::of(engine());
    if (VehicleController* truck = registry.playerVehicle()) registry.registerPlayerVehicle(*truck);
    if (VehicleCamera* cam = registry.playerCamera()) cam->applyConfig(cameraConfig);
    // After a direct call, this keeps the delayed one from running the reset a second time.
    cancelInvoke();
}

} // namespace hh
