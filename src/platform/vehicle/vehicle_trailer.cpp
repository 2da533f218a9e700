/*
 * Keeps a trailer's wheels, brakes and ball joint in step with its coupling. attachTo() builds
 * both wheel sets, creates the joint, then links the two components and gives each wheel set its
 * partner body; detach() undoes the coupling and tests for each piece, so it can also run
 * uncoupled. fixedUpdate() first drops a coupling that has lost its vehicle or joint, then sets
 * the brake forces; update() reads the wheels back and places their visuals.
 */
#include "platform/vehicle/vehicle_trailer.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"

#include <btBulletDynamicsCommon.h>

namespace hh {

VehicleTrailer::VehicleTrailer() = default;

// Defined here because deleting the joint needs the complete Bullet type, which the header only
// forward-declares.
VehicleTrailer::~VehicleTrailer() = default;

void VehicleTrailer::awake() {
    m_body = getComponent<RigidBody>();
    if (!m_body) engine().log().errorf("{} needs a RigidBody on its object", describe());
}

void VehicleTrailer::start() { ensureWheels(); }

void VehicleTrailer::ensureWheels() {
    // Builds nothing until the body exists in Bullet, so callers try again later; once built, the
    // set is kept.
    if (m_wheelSet || !m_body || !m_body->bulletBody()) return;
    PhysicsWorld* world = PhysicsWorld::find(engine());
    if (!world) return;
    m_wheelSet = std::make_unique<WheelSet>(*world, *m_body, wheels, groundMask);
}

int VehicleTrailer::wheelCount() const { return m_wheelSet ? m_wheelSet->count() : 0; }

VehicleWheel& VehicleTrailer::wheel(int i) {
    ensureWheels();
    return m_wheelSet->wheel(i);
}

bool VehicleTrailer::attachTo(VehicleController& vehicle) {
    detach();
    PhysicsWorld* world = PhysicsWorld::find(engine());
    RigidBody* truck = vehicle.rigidBody();
    RigidBody* self = m_body.get();
    if (!world || !truck || !self || !truck->bulletBody() || !self->bulletBody()) return false;
    ensureWheels();
    vehicle.ensureWheels();

    // Both pivots are in their body's centre-of-mass frame, taken from the Transforms so that a
    // trailer placed on the hitch this frame couples where it was put.
    const Vec3 kingpin = transform().transformPoint(hitchPoint);
    const Transform& t = vehicle.transform();
    const Vec3 truckCom = t.position() + t.rotation() * truck->centerOfMass;
    // With no rotation, the truck at (0, 0, 10), its centre of mass at (0, 0.5, 0) and the kingpin
    // at (0, 1.2, 7), the pivot is (0, 0.7, -3).
    const Vec3 pivotOnTruck = glm::inverse(t.rotation()) * (kingpin - truckCom);
    const Vec3 pivotOnTrailer = hitchPoint - self->centerOfMass;
    m_joint = std::make_unique<btPoint2PointConstraint>(*truck->bulletBody(), *self->bulletBody(), toBt(pivotOnTruck),
                                                        toBt(pivotOnTrailer));
    world->addJoint(*m_joint, true);

    m_vehicle = vehicle;
    vehicle.m_trailer = this;
    if (m_wheelSet) m_wheelSet->setPartner(truck);
    if (vehicle.m_wheelSet) vehicle.m_wheelSet->setPartner(self);
    if (Collider* legs = landingGear.get()) legs->setEnabled(false);
    truck->wakeUp();
    self->wakeUp();
    return true;
}

void VehicleTrailer::detach() {
    const bool wasAttached = m_joint != nullptr;
    if (m_joint) {
        // Taken out of the world before it is freed, so the simulation is not left with a dangling
        // pointer.
        if (PhysicsWorld* world = PhysicsWorld::find(engine())) world->removeJoint(*m_joint);
        m_joint.reset();
    }
    if (VehicleController* v = m_vehicle.get()) {
        if (v->m_trailer == this) v->m_trailer.reset();
        if (v->m_wheelSet) v->m_wheelSet->setPartner(nullptr);
    }
    m_vehicle.reset();
    if (m_wheelSet) m_wheelSet->setPartner(nullptr);
    // Only a real uncoupling lowers the legs, so the detach() that opens attachTo() leaves an
    // uncoupled trailer's legs alone.
    if (wasAttached) {
        if (Collider* legs = landingGear.get()) legs->setEnabled(true);
        if (RigidBody* b = m_body.get()) b->wakeUp();
    }
}

void VehicleTrailer::onDisable() { detach(); }

void VehicleTrailer::fixedUpdate() {
    ensureWheels();
    if (!m_wheelSet || !m_wheelSet->valid()) return;
    // The coupling breaks when the vehicle goes, or when either body left the world with the joint.
    PhysicsWorld* world = PhysicsWorld::find(engine());
    // Runs before the pedal is read, so a coupling lost by now already brakes as parked in this
    // step.
    if (m_joint && (!m_vehicle || !world || !world->hasJoint(*m_joint))) detach();
    if (!m_joint && m_vehicle) detach();

    // Coupled it brakes with the vehicle; parked it holds on its own brake.
    const float pedal = m_vehicle ? m_vehicle->brakeInput() : 1.0f;
    float shares = 0.0f;
    for (const WheelSetup& w : wheels) shares += w.brakeShare;
    for (int i = 0; i < m_wheelSet->count(); ++i) {
        const WheelSetup& w = wheels[static_cast<size_t>(i)];
        m_wheelSet->setDriveForce(i, 0.0f);
        // Each wheel gets its part of the total: four shares of 1 at half pedal give 50000 * 0.5 *
        // 1/4 = 6250 N each. Shares that add up to 0 give no force and avoid the division.
        m_wheelSet->setBrakeForce(i, brakeForce * pedal * (shares > 0.0f ? w.brakeShare / shares : 0.0f));
    }
}

void VehicleTrailer::update() {
    if (!m_wheelSet || !m_wheelSet->valid()) return;
    m_wheelSet->readBack();
    m_wheelSet->placeVisuals();
}

} // namespace hh
