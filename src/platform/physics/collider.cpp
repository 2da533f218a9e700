/*
 * Ties a collider's life to the PhysicsWorld found in awake and turns its fields into Bullet
 * shapes. Enabling queues the collider there, disabling and destruction report to it, and refresh
 * takes it out and queues it again; without a world these do nothing. Each buildShape uses the
 * scale's absolute value, so mirrored objects keep positive sizes.
 */
#include "platform/physics/collider.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace hh {

Collider::Collider() { m_proxy.single = this; }

Collider::~Collider() = default;

RigidBody* Collider::attachedRigidBody() const { return getComponentInParent<RigidBody>(); }

// A collider with an object of its own answers with that, even when it also has a body to ride on.
btRigidBody* Collider::bulletBody() const {
    if (m_object) return m_object.get();
    return m_simulated && m_body ? m_body->bulletBody() : nullptr;
}

void Collider::awake() {
    m_world = PhysicsWorld::find(engine());
    if (!m_world) {
        engine().log().errorf("{} has no physics world to live in; it stays inert", describe());
        return;
    }
    // An id once given is kept, so another awake would not change the reporting order.
    if (m_id == 0) m_id = m_world->nextId();
}

void Collider::onEnable() {
    if (m_world) m_world->queue(*this);
}

void Collider::onDisable() {
    if (m_world) m_world->colliderLeaving(*this);
}

void Collider::onDestroy() {
    if (m_world) m_world->colliderDestroyed(*this);
}

void Collider::refresh() {
    if (!m_world || !isActiveAndEnabled()) return;
    m_world->colliderLeaving(*this, true);
    m_world->queue(*this);
}

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(const Vec3& scale) {
    const Vec3 half = glm::abs(size * scale) * 0.5f;
    if (half.x <= 0.0f || half.y <= 0.0f || half.z <= 0.0f) return nullptr;
    return std::make_unique<btBoxShape>(toBt(half));
}

std::unique_ptr<btCollisionShape> SphereCollider::buildShape(const Vec3& scale) {
    const Vec3 s = glm::abs(scale);
    // A ball cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3) gives 1.5.
    const float r = radius * std::max({s.x, s.y, s.z});
    if (r <= 0.0f) return nullptr;
    return std::make_unique<btSphereShape>(r);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(const Vec3& scale) {
    const Vec3 s = glm::abs(scale);
    const int axis = std::clamp(direction, 0, 2);
    const float along = s[axis];
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = radius * across;
    const float h = height * along;
    if (r <= 0.0f) return nullptr;
    // Bullet counts the straight part only; the caps add a radius at each end.
    const float straight = std::max(0.0f, h - 2.0f * r);
    // Radius 0.5 and height 2 leave a straight part of 1; height 0.8 leaves 0, a ball of diameter
    // 1.
    switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, straight);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, straight);
    default: return std::make_unique<btCapsuleShape>(r, straight);
    }
}

} // namespace hh
