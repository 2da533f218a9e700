/*
 * Wraps one Bullet body and its compound shape behind a scene component. awake() finds the world
 * and builds both; enabling, disabling and destroying then go through PhysicsWorld. Setters and
 * forces leave a kinematic body alone and wake a dynamic one, while velocity reads first bring a
 * parked body up to date. applyMassProperties() carries the public fields over to Bullet. Without
 * a world m_body stays null, and the public calls fall back to a default or do nothing.
 */
#include "platform/physics/rigid_body.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace hh {

RigidBody::RigidBody() { m_proxy.body = this; }

RigidBody::~RigidBody() = default;

void RigidBody::awake() {
    m_world = PhysicsWorld::find(engine());
    if (!m_world) {
        engine().log().errorf("{} has no physics world to live in; it stays inert", describe());
        return;
    }
    m_compound = std::make_unique<btCompoundShape>(true, 0);
    // Bullet takes mass zero for a static body, hence the floor of 0.001. There is no motion
    // state, so the pose is set by hand below. The body holds a plain pointer to the compound,
    // which is declared before it and so outlives it.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(mass, 0.001f), nullptr, m_compound.get());
    m_body = std::make_unique<btRigidBody>(info);
    // Bullet keeps this address as the way back from its body to the component, so the component
    // must not move in memory.
    m_body->setUserPointer(&m_proxy);
    m_body->setWorldTransform(bodyPoseFromTransform());
}

void RigidBody::onEnable() {
    if (m_world) m_world->queue(*this);
}

void RigidBody::onDisable() {
    if (m_world) m_world->bodyLeaving(*this);
}

void RigidBody::onDestroy() {
    if (m_world) m_world->bodyDestroyed(*this);
}

void RigidBody::setKinematic(bool kinematic) {
    if (m_kinematic == kinematic) return;
    m_kinematic = kinematic;
    if (m_world && m_inWorld) m_world->reinsert(*this);
}

void RigidBody::refreshIfParked() const {
    // Kept out of Bullet's step, its Bullet body learns its pose and velocity when asked.
    if (m_parkSlot >= 0 && m_world) m_world->refreshParked(*this);
}

Vec3 RigidBody::velocity() const {
    refreshIfParked();
    return m_body ? toVec3(m_body->getLinearVelocity()) : Vec3(0.0f);
}

void RigidBody::setVelocity(const Vec3& v) {
    // A kinematic body's velocity is how its Transform moves; Bullet works it out each step.
    if (!m_body || m_kinematic) return;
    m_body->setLinearVelocity(toBt(v));
    m_body->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    refreshIfParked();
    return m_body ? toVec3(m_body->getAngularVelocity()) : Vec3(0.0f);
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (!m_body || m_kinematic) return;
    m_body->setAngularVelocity(toBt(w));
    m_body->activate(true);
}

Vec3 RigidBody::pointVelocity(const Vec3& worldPoint) const {
    if (!m_body) return Vec3(0.0f);
    refreshIfParked();
    // Bullet wants the offset from the centre of mass along world axes, and adds spin cross offset
    // to the linear velocity. With velocity (1,0,0), spin (0,2,0) and offset (0,0,3) the result is
    // (7,0,0).
    return toVec3(m_body->getVelocityInLocalPoint(toBt(worldPoint) - m_body->getCenterOfMassPosition()));
}

Vec3 RigidBody::worldCenterOfMass() const {
    refreshIfParked();
    // Outside the world Bullet's pose may lag behind the Transform, so the point is then worked
    // out from the Transform.
    if (m_body && m_inWorld) return toVec3(m_body->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * centerOfMass;
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    if (!m_body || m_kinematic) return;
    m_body->activate(true);
    switch (mode) {
    case ForceMode::Force: m_body->applyCentralForce(toBt(force)); break;
    case ForceMode::Acceleration: m_body->applyCentralForce(toBt(force * mass)); break;
    case ForceMode::Impulse: m_body->applyCentralImpulse(toBt(force)); break;
    case ForceMode::VelocityChange: m_body->setLinearVelocity(m_body->getLinearVelocity() + toBt(force)); break;
    }
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!m_body || m_kinematic) return;
    m_body->activate(true);
    const btVector3 rel = toBt(worldPoint) - m_body->getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: m_body->applyForce(toBt(force), rel); break;
    case ForceMode::Acceleration: m_body->applyForce(toBt(force * mass), rel); break;
    case ForceMode::Impulse: m_body->applyImpulse(toBt(force), rel); break;
    // The impulse is scaled by mass so that the mass cancels out: 3 m/s on 2 kg is an impulse of
    // 6, and 6 / 2 gives 3 again. The offset adds spin as well.
    case ForceMode::VelocityChange: m_body->applyImpulse(toBt(force * mass), rel); break;
    }
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    if (!m_body || m_kinematic) return;
    m_body->activate(true);
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) m_body->applyTorqueImpulse(toBt(torque));
    else m_body->applyTorque(toBt(torque));
}

bool RigidBody::isSleeping() const { return m_body && m_body->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::wakeUp() {
    if (m_body && !m_kinematic) m_body->activate(true);
}

// Bullet's body origin is the centre of mass, not the object's origin. An object at (10,0,0),
// turned 90 degrees about z, with its centre at local (0,1,0) gets a body at (9,0,0).
btTransform RigidBody::bodyPoseFromTransform() const {
    const Quat r = transform().rotation();
    return toBt(transform().position() + r * centerOfMass, r);
}

// Needs the body, compound and world that awake() sets up.
void RigidBody::applyMassProperties() {
    const float m = std::max(mass, 0.001f);
    int flags = m_body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (m_kinematic) {
        m_body->setMassProps(0.0f, btVector3(0, 0, 0));
        // Mass zero marks a body static; a kinematic one must stay movable.
        m_body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        m_body->setLinearVelocity(btVector3(0, 0, 0));
        m_body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        if (m_compound->getNumChildShapes() > 0) m_compound->calculateLocalInertia(m, inertia);
        m_body->setCollisionFlags(flags);
        m_body->setMassProps(m, inertia);
        m_body->updateInertiaTensor();
    }
    if (useGravity) {
        m_body->setFlags(m_body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Bullet turns gravity into a force using the current mass, so this must follow
        // setMassProps().
        m_body->setGravity(m_world->bulletWorld().getGravity());
    } else {
        m_body->setFlags(m_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_body->setGravity(btVector3(0, 0, 0));
    }
    m_body->setDamping(std::clamp(drag, 0.0f, 1.0f), std::clamp(angularDrag, 0.0f, 1.0f));
    // The raw fields are remembered, not the clamped values; otherwise a mass of 0 would look
    // changed against 0.001 at each comparison.
    m_appliedMass = mass;
    m_appliedCom = centerOfMass;
    m_appliedGravity = useGravity;
    m_appliedDrag = drag;
    m_appliedAngularDrag = angularDrag;
    m_appliedSleep = allowSleep;
}

} // namespace hh
