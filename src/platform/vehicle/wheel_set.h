// The wheels of one body (a drivable vehicle or a trailer): a Bullet ray-cast vehicle whose wheel rays
// see only ground and obstacles (never triggers, the body itself or its coupled partner), with the
// suspension tuned from the body's mass, and the visual wheel objects that follow the simulated ones.
#pragma once

#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <memory>
#include <string>
#include <vector>

class btRaycastVehicle;

namespace hh {

class Collider;
class PhysicsWorld;
class RigidBody;
class Transform;

struct WheelSetup {
    /// The child object that shows this wheel ("Wheel_Front_L").
    std::string name;
    /// Wheel centre with the spring fully extended, in the body object's local frame.
    Vec3 position{0.0f};
    float radius = 0.5f;
    float width = 0.3f;
    /// Spring length when unloaded and how far the wheel may move either way from there.
    float suspensionLength = 0.3f;
    float suspensionTravel = 0.25f;
    bool steer = false;
    bool drive = false;
    bool handbrake = false;
    /// Share of the brake force this wheel takes, relative to the others.
    float brakeShare = 1.0f;
};

class VehicleWheel {
public:
    const std::string& name() const { return m_setup.name; }
    const WheelSetup& setup() const { return m_setup; }
    /// Touching the ground (or anything solid) this step.
    bool isGrounded() const { return m_grounded; }
    /// World pose of the simulated wheel, steering and spin included.
    Vec3 position() const { return m_position; }
    Quat rotation() const { return m_rotation; }
    /// Steering angle in degrees, positive to the right.
    float steerAngle() const { return m_steerDegrees; }
    /// Spin in revolutions per minute, positive rolling forward.
    float rpm() const { return m_rpm; }
    /// 0 with the spring at its unloaded length, 1 fully compressed.
    float compression() const { return m_compression; }
    /// What it stands on; null in the air.
    Collider* groundCollider() const { return m_ground.get(); }
    /// The object showing it; null when the vehicle has none by that name.
    Transform* visual() const { return m_visual; }

private:
    friend class WheelSet;
    WheelSetup m_setup;
    Transform* m_visual = nullptr; // a child of the vehicle's own object
    Ref<Collider> m_ground;
    Vec3 m_position{0.0f};
    Quat m_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float m_steerDegrees = 0.0f;
    float m_rpm = 0.0f;
    float m_compression = 0.0f;
    bool m_grounded = false;
};

class WheelSet {
public:
    /// Springs settle about this far under the body's own weight.
    static constexpr float kStaticSag = 0.08f;

    WheelSet(PhysicsWorld& world, RigidBody& body, const std::vector<WheelSetup>& wheels, LayerMask groundMask);
    ~WheelSet();
    WheelSet(const WheelSet&) = delete;
    WheelSet& operator=(const WheelSet&) = delete;

    int count() const { return static_cast<int>(m_wheels.size()); }
    VehicleWheel& wheel(int i) { return m_wheels[static_cast<size_t>(i)]; }
    const VehicleWheel& wheel(int i) const { return m_wheels[static_cast<size_t>(i)]; }

    /// Drive force at the contact patch (newtons, positive forward), brake force (newtons), steering
    /// (degrees, positive right). Take effect at the next step.
    void setDriveForce(int i, float newtons);
    void setBrakeForce(int i, float newtons);
    void setSteer(int i, float degrees);
    /// The coupled partner (tractor or trailer) the wheel rays look through.
    void setPartner(const RigidBody* partner);
    /// Reads the simulated wheels after a step: contact, spin, springs.
    void readBack();
    /// Reads the wheels' poses too and puts the visual wheel objects there (once a frame).
    void placeVisuals();
    /// The body is still there; a wheel set outliving it does nothing.
    bool valid() const { return static_cast<bool>(m_body); }

private:
    class Raycaster;

    PhysicsWorld& m_world;
    Ref<RigidBody> m_body;
    std::unique_ptr<Raycaster> m_raycaster;
    std::unique_ptr<btRaycastVehicle> m_vehicle;
    std::vector<VehicleWheel> m_wheels;
};

} // namespace hh
