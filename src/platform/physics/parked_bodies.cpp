#include "platform/physics/parked_bodies.h"

#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace hh {

void ParkedBodies::link(int slot) {
    Parked& p = at(slot);
    const btVector3 mid = (p.lo + p.hi) * 0.5f;
    p.bucket = bucketOf(mid.x(), mid.z());
    int& head = m_buckets[static_cast<size_t>(p.bucket)];
    p.prev = -1;
    setNext(slot, head);
    if (head >= 0) at(head).prev = slot;
    head = slot;
}

void ParkedBodies::unlink(int slot) {
    Parked& p = at(slot);
    const int next = nextOf(slot);
    if (p.prev >= 0) setNext(p.prev, next);
    else m_buckets[static_cast<size_t>(p.bucket)] = next;
    if (next >= 0) at(next).prev = p.prev;
    p.prev = p.bucket = -1;
    setNext(slot, -1);
}

void ParkedBodies::park(RigidBody& b) {
    if (m_buckets.empty()) m_buckets.assign(kBuckets, -1);
    int slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<int>(m_slots.size());
        m_slots.emplace_back();
        m_walk.emplace_back();
    }
    Parked& p = at(slot);
    p.body = &b;
    const btRigidBody& body = *b.m_body;
    body.getCollisionShape()->getAabb(body.getWorldTransform(), p.lo, p.hi);
    bounded(slot);
    // Bullet has this step's pose and not yet the velocity of the move to it from the last.
    p.position = toVec3(body.getWorldTransform().getOrigin());
    p.basis = glm::mat3_cast(toQuat(body.getWorldTransform().getRotation()));
    p.lastPosition = toVec3(body.getInterpolationWorldTransform().getOrigin());
    p.lastBasis = glm::mat3_cast(toQuat(body.getInterpolationWorldTransform().getRotation()));
    p.written = false;
    shapeOf(p);
    p.layers = 0;
    for (const Collider* c : b.m_proxy.parts) p.layers |= Layers::bit(c->m_layer);
    const btVector3 half = (p.hi - p.lo) * 0.5f;
    m_maxHalf = std::max({m_maxHalf, half.x(), half.z()});
    b.m_parkSlot = slot;
    ++m_count;
    link(slot);
}

void ParkedBodies::forget(RigidBody& b) {
    const int slot = b.m_parkSlot;
    if (slot < 0) return;
    unlink(slot);
    at(slot).body = nullptr;
    m_free.push_back(slot);
    b.m_parkSlot = -1;
    --m_count;
}

void ParkedBodies::shapeOf(Parked& p) const {
    btVector3 lo, hi;
    btTransform identity;
    identity.setIdentity();
    p.body->m_body->getCollisionShape()->getAabb(identity, lo, hi);
    p.localCentre = toVec3((lo + hi) * 0.5f);
    p.localHalf = toVec3((hi - lo) * 0.5f);
    p.radius = glm::length(p.localHalf);
    p.stillGrid = 0; // a new shape (or a new body in the slot): looked at afresh
}

void ParkedBodies::sync(RigidBody& b, bool reshaped) {
    const int slot = b.m_parkSlot;
    Parked& p = at(slot);
    if (reshaped) shapeOf(p);
    const Transform& t = b.transform();
    // Worked out in locals and stored once: read back from the slot, the values just stored there
    // would stall the step (a car at every step).
    // Unscaled, the world matrix's axes are its turn; otherwise the turn comes from the rotations.
    const Mat4& world = t.localToWorldMatrix();
    const glm::mat3 m = t.unscaled() ? glm::mat3(world) : glm::mat3_cast(t.rotation());
    const Vec3 position = Vec3(world[3]) + m * b.centerOfMass;
    // Its bounds, as Bullet works out a compound's: the shape's box about its pose, turned.
    const Vec3 centre = position + m * p.localCentre;
    const glm::mat3 a(glm::abs(m[0]), glm::abs(m[1]), glm::abs(m[2]));
    const Vec3 extent = a * p.localHalf;
    const btVector3 lo = toBt(centre - extent), hi = toBt(centre + extent);
    p.lastPosition = p.position;
    p.lastBasis = p.basis;
    p.position = position;
    p.basis = m;
    p.written = false;
    b.m_syncVersion = t.worldVersion();
    p.lo = lo;
    p.hi = hi;
    Walk& w = m_walk[static_cast<size_t>(slot)];
    w.lo = lo;
    w.hi = hi;
    if (bucketOf(centre.x, centre.z) != p.bucket) {
        unlink(slot);
        link(slot);
    }
    m_maxHalf = std::max({m_maxHalf, extent.x, extent.z});
}

void ParkedBodies::write(const Parked& p, float dt) const {
    p.written = true;
    btRigidBody& body = *p.body->m_body;
    const Quat rotation = glm::normalize(glm::quat_cast(p.basis));
    const Quat lastRotation = glm::normalize(glm::quat_cast(p.lastBasis));
    body.setInterpolationWorldTransform(toBt(p.lastPosition, lastRotation));
    body.setWorldTransform(toBt(p.position, rotation));
    // The velocity Bullet would have worked out from the move, as it does for kinematic bodies.
    body.setLinearVelocity(toBt((p.position - p.lastPosition) / dt));
    Quat turn = rotation * glm::conjugate(lastRotation);
    if (turn.w < 0.0f) turn = -turn;
    const Vec3 axis(turn.x, turn.y, turn.z);
    const float s = glm::length(axis);
    body.setAngularVelocity(s > 1e-9f ? toBt(axis / s * (2.0f * std::atan2(s, turn.w) / dt)) : btVector3(0, 0, 0));
}

} // namespace hh
