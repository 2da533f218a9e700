// Colliders: the shapes physics sees on a scene object. A collider under a RigidBody (on its object or
// a descendant without a body of its own) is part of that body; any other collider is static. A
// trigger reports overlaps and pushes nothing.
//
// Shapes are built at the next physics step (or ray cast) after the collider is enabled, so fields may
// be set right after addComponent. The object's scale is taken when the shape is built; call
// refresh() after changing a field or the scale of a live collider.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/bullet_bridge.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionShape;
class btRigidBody;

namespace hh {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    /// Offset of the shape from the object's origin, in the object's local units.
    Vec3 center{0.0f};

    /// The body this collider moves with (the nearest RigidBody in its parents); null when static.
    RigidBody* attachedRigidBody() const;
    /// Rebuilds the shape from the current fields and scale.
    void refresh();
    /// In the simulation now (enabled, active, shape built).
    bool isSimulated() const { return m_simulated; }
    /// The Bullet body this collider is simulated in (its own, or its RigidBody's); null when out.
    btRigidBody* bulletBody() const;
    /// Creation order; contacts are reported in this order, the same on every run.
    std::uint64_t physicsId() const { return m_id; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    /// The shape in the collider's own frame, centred on `center`'s origin, scaled by `scale`.
    /// Null when the fields describe no valid shape.
    virtual std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) = 0;
    /// Convex shapes may be part of a moving body; triangle meshes may not.
    virtual bool canMove() const { return true; }

private:
    friend class PhysicsWorld;
    friend class ParkedBodies;
    friend class RigidBody;

    PhysicsWorld* m_world = nullptr;
    std::uint64_t m_id = 0;
    std::unique_ptr<btCollisionShape> m_shape;
    // A static collider or trigger has a collision object of its own.
    std::unique_ptr<btRigidBody> m_object;
    PhysicsProxy m_proxy;
    RigidBody* m_body = nullptr;          // the body it is part of or rides on
    std::vector<const Transform*> m_chain; // this transform up to the body's (or the root): re-parent check
    std::uint64_t m_poseVersion = 0;       // own world version when its pose was last given to Bullet
    std::uint64_t m_bodyVersion = 0;       // the body's world version at that moment (compound parts)
    int m_layer = 0;
    bool m_simulated = false;
    bool m_queued = false;
    bool m_warnedStatic = false;
};

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(const Vec3& boxSize, const Vec3& boxCenter = Vec3(0.0f)) : size(boxSize) { center = boxCenter; }
    /// Full extents along the local axes.
    Vec3 size{1.0f};

protected:
    std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;
};

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float r, const Vec3& sphereCenter = Vec3(0.0f)) : radius(r) { center = sphereCenter; }
    float radius = 0.5f;

protected:
    std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(float r, float h, const Vec3& capsuleCenter = Vec3(0.0f)) : radius(r), height(h) { center = capsuleCenter; }
    float radius = 0.5f;
    /// Full height including both caps, along `direction`.
    float height = 2.0f;
    /// Local axis of the capsule: 0 X, 1 Y, 2 Z.
    int direction = 1;

protected:
    std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;
};

} // namespace hh
