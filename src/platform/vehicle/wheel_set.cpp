#include "platform/vehicle/wheel_set.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace hh {

namespace {
constexpr float kG = 9.81f;
constexpr float kTyreGrip = 1.2f;      // friction coefficient of a truck tyre on dry asphalt
constexpr float kCompressionDamping = 0.4f; // share of critical damping while the spring closes
constexpr float kReboundDamping = 0.6f;
// Side forces act this far up from the contact towards the centre of mass: a heavy vehicle leans in
// corners without rolling over at the speeds its steering allows.
constexpr float kRollInfluence = 0.1f;
} // namespace

// Wheel rays through the engine's own ray query: only solid colliders on the ground mask, never
// triggers, the body itself or its coupled partner.
class WheelSet::Raycaster : public btVehicleRaycaster {
public:
    Raycaster(PhysicsWorld& world, const RigidBody& self, LayerMask mask, size_t wheels) : m_wheels(wheels), m_world(world) {
        m_query.mask = mask;
        m_query.ignoreBody = &self;
    }
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        // Bullet casts one ray per wheel, in wheel order, once a step.
        if (hits.size() >= m_wheels) hits.clear();
        RaycastHit hit;
        btRigidBody* ground = nullptr;
        if (m_world.castRayNow(toVec3(from), toVec3(to), m_query, hit)) ground = hit.collider->bulletBody();
        hits.push_back(ground ? hit.collider : nullptr);
        if (!ground) return nullptr;
        result.m_hitPointInWorld = toBt(hit.point);
        result.m_hitNormalInWorld = toBt(hit.normal);
        result.m_distFraction = hit.distance / (to - from).length();
        return ground;
    }

    RayQuery m_query;
    std::vector<Collider*> hits; // one per wheel, in wheel order, for the last step
    size_t m_wheels;

private:
    PhysicsWorld& m_world;
};

WheelSet::WheelSet(PhysicsWorld& world, RigidBody& body, const std::vector<WheelSetup>& wheels, LayerMask groundMask)
    : m_world(world), m_body(body) {
    m_raycaster = std::make_unique<Raycaster>(world, body, groundMask, wheels.size());
    const float n = static_cast<float>(std::max<size_t>(wheels.size(), 1));
    // Bullet's springs and dampers are per kilogram of the body; sized so that the body's weight
    // settles them by kStaticSag.
    const float stiffness = kG / (n * kStaticSag);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = stiffness;
    tuning.m_suspensionCompression = 2.0f * kCompressionDamping * std::sqrt(stiffness / n);
    tuning.m_suspensionDamping = 2.0f * kReboundDamping * std::sqrt(stiffness / n);
    tuning.m_frictionSlip = kTyreGrip;
    // Bullet's default cap (6000 N a wheel) would drop a bus on its axles.
    tuning.m_maxSuspensionForce = std::max(body.mass, 1.0f) * kG * 3.0f;
    m_vehicle = std::make_unique<btRaycastVehicle>(tuning, body.bulletBody(), m_raycaster.get());
    m_vehicle->setCoordinateSystem(0, 1, 2);
    for (const WheelSetup& w : wheels) {
        tuning.m_maxSuspensionTravelCm = w.suspensionTravel * 100.0f;
        const Vec3 hardPoint = w.position + kUp * w.suspensionLength - body.centerOfMass;
        btWheelInfo& info = m_vehicle->addWheel(toBt(hardPoint), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                w.suspensionLength, w.radius, tuning, w.steer);
        info.m_rollInfluence = kRollInfluence;
        VehicleWheel wheel;
        wheel.m_setup = w;
        wheel.m_visual = body.transform().findDeep(w.name);
        m_wheels.push_back(std::move(wheel));
    }
    world.addAction(*m_vehicle, body);
}

WheelSet::~WheelSet() { m_world.removeAction(*m_vehicle); }

void WheelSet::setDriveForce(int i, float newtons) { m_vehicle->applyEngineForce(newtons, i); }

void WheelSet::setBrakeForce(int i, float newtons) {
    // Bullet takes the brake as the most rolling-friction impulse a wheel may give in one step.
    m_vehicle->setBrake(std::max(newtons, 0.0f) * Time::kFixedDeltaTime, i);
}

void WheelSet::setSteer(int i, float degrees) { m_vehicle->setSteeringValue(radians(degrees), i); }

void WheelSet::setPartner(const RigidBody* partner) { m_raycaster->m_query.ignoreBody2 = partner; }

void WheelSet::readBack() {
    const std::vector<Collider*>& hits = m_raycaster->hits;
    const bool stepped = hits.size() == m_wheels.size();
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        VehicleWheel& w = m_wheels[i];
        const btWheelInfo& info = m_vehicle->getWheelInfo(static_cast<int>(i));
        w.m_grounded = info.m_raycastInfo.m_isInContact;
        Collider* ground = w.m_grounded && stepped ? hits[i] : (w.m_grounded ? w.m_ground.get() : nullptr);
        if (w.m_ground.get() != ground) w.m_ground = ground;
        w.m_steerDegrees = degrees(info.m_steering);
        w.m_rpm = info.m_deltaRotation / Time::kFixedDeltaTime * 60.0f / (2.0f * 3.14159265f);
        const float travel = std::max(info.m_maxSuspensionTravelCm * 0.01f, 1e-3f);
        w.m_compression = w.m_grounded
                              ? std::clamp((info.m_suspensionRestLength1 - info.m_raycastInfo.m_suspensionLength) / travel, 0.0f, 1.0f)
                              : 0.0f;
    }
}

void WheelSet::placeVisuals() {
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        VehicleWheel& w = m_wheels[i];
        const btTransform& t = m_vehicle->getWheelInfo(static_cast<int>(i)).m_worldTransform;
        w.m_position = toVec3(t.getOrigin());
        w.m_rotation = toQuat(t.getRotation());
        Transform* visual = w.m_visual;
        if (!visual) continue;
        // Relative to the parent by quaternions: cheaper than the general matrix route, and a
        // vehicle's frame is never sheared.
        const Transform* parent = visual->parent();
        if (!parent) {
            visual->setPositionAndRotation(w.m_position, w.m_rotation);
            continue;
        }
        const Quat toParent = glm::inverse(parent->rotation());
        visual->setLocalRotation(toParent * w.m_rotation);
        visual->setLocalPosition((toParent * (w.m_position - parent->position())) / parent->lossyScale());
    }
}

} // namespace hh
