// RigidBody: makes a scene object move under physics. Its colliders (on its object and on descendants
// that have no body of their own) form one compound shape. A dynamic body writes its pose to its
// Transform after every step; moving the Transform by hand puts the body there (a teleport). A
// kinematic body follows its Transform, so a tween that moves it drags it along and pushes what it
// meets. A body without colliders is not simulated.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/bullet_bridge.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCompoundShape;
class btRigidBody;

namespace hh {

class Collider;
class PhysicsWorld;

enum class ForceMode {
    Force,          // newtons, over the next step
    Impulse,        // newton seconds, at once
    VelocityChange, // metres per second, at once, whatever the mass
    Acceleration,   // metres per second squared, over the next step, whatever the mass
};

class RigidBody : public Component {
public:
    RigidBody();
    explicit RigidBody(float bodyMass) : RigidBody() { mass = bodyMass; }
    ~RigidBody() override;

    /// Kilograms. Changes take effect at the next step.
    float mass = 1.0f;
    /// Centre of mass in the object's local frame (unscaled). Changes take effect at the next step.
    Vec3 centerOfMass{0.0f};
    bool useGravity = true;
    /// Share of the linear and angular velocity lost per second, 0 to 1.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    /// Let the body sleep when it comes to rest (vehicles keep it awake).
    bool allowSleep = true;

    bool isKinematic() const { return m_kinematic; }
    void setKinematic(bool kinematic);

    /// Metres per second; a kinematic body reports how fast its Transform moved it.
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    /// Radians per second about the world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    /// Velocity of a world point moving with the body.
    Vec3 pointVelocity(const Vec3& worldPoint) const;
    Vec3 worldCenterOfMass() const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void wakeUp();

    /// The Bullet body (exists from creation; in the world while simulated).
    btRigidBody* bulletBody() const {
        refreshIfParked();
        return m_body.get();
    }
    bool inWorld() const { return m_inWorld; }
    /// The colliders forming its shape, in compound order.
    const std::vector<Collider*>& colliders() const { return m_proxy.parts; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend class ParkedBodies;

    void applyMassProperties();
    void refreshIfParked() const;
    btTransform bodyPoseFromTransform() const;

    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<btCompoundShape> m_compound;
    std::unique_ptr<btRigidBody> m_body;
    PhysicsProxy m_proxy;
    bool m_kinematic = false;
    bool m_inWorld = false;
    bool m_queued = false;
    bool m_needsRebuild = true;
    int m_parkSlot = -1; // kept out of Bullet's step: its slot in the world's grid
    std::uint64_t m_syncVersion = 0;        // transform version Bullet's pose corresponds to
    const Transform* m_parentSeen = nullptr; // to notice re-parenting (write order)
    // What was last applied to Bullet, to notice field changes.
    float m_appliedMass = -1.0f;
    Vec3 m_appliedCom{0.0f};
    bool m_appliedGravity = true;
    float m_appliedDrag = -1.0f, m_appliedAngularDrag = -1.0f;
    bool m_appliedSleep = true;
    // Velocities just before the current step, for the impact speed of new contacts.
    Vec3 m_preStepVelocity{0.0f};
    Vec3 m_preStepAngular{0.0f};
};

} // namespace hh
