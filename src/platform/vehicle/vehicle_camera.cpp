/*
 * Keeps a chase camera behind a vehicle. Both lateUpdate() and snapToTarget() go through place(),
 * which follows the vehicle's heading, unwinds the player's drag, works out the wanted position,
 * pulls it in front of obstacles and aims the view. A new target or enabling the component only
 * raises m_snapNext, and the next placement then jumps instead of swinging.
 */
#include "platform/vehicle/vehicle_camera.h"

#include "platform/cameras/camera.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_world.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_trailer.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {
constexpr float kWallGap = 0.3f;     // metres kept between the camera and what hides the vehicle
constexpr float kMinDistance = 1.0f; // never closer to the aim point than this
} // namespace

void VehicleCamera::applyConfig(const VehicleCameraConfig& c) {
    config = c;
    if (Camera* cam = getComponent<Camera>()) cam->fieldOfView = c.fieldOfView;
}

void VehicleCamera::setTarget(VehicleController* vehicle) {
    targetVehicle = vehicle;
    m_snapNext = true;
}

void VehicleCamera::dropTarget() { targetVehicle.reset(); }

VehicleController* VehicleCamera::target() const { return targetVehicle.get(); }

void VehicleCamera::orbit(float yawDegrees, float pitchDegrees) {
    // Kept within half a turn either way, so that the reset unwinds by the shorter way: 190
    // degrees becomes -170.
    m_orbitYaw = deltaAngle(0.0f, m_orbitYaw + yawDegrees);
    m_orbitPitch = std::clamp(m_orbitPitch + pitchDegrees, -20.0f, 60.0f);
    m_lastOrbit = engine().time().unscaledTime();
}

void VehicleCamera::snapToTarget() { place(0.0f, true); }

void VehicleCamera::onEnable() {
    VehicleRegistry& registry = VehicleRegistry::of(engine());
    // The first camera enabled keeps the registration; later ones leave it alone.
    if (!registry.playerCamera()) registry.registerPlayerCamera(*this);
    if (Camera* cam = getComponent<Camera>()) cam->fieldOfView = config.fieldOfView;
    m_snapNext = true;
}

void VehicleCamera::lateUpdate() {
    // Real time: the view keeps answering the player while the game is paused.
    place(engine().time().unscaledDeltaTime(), m_snapNext);
}

void VehicleCamera::place(float dt, bool snap) {
    VehicleController* v = target();
    if (!v) return;
    // Cleared only once there is a target, so a pending jump survives frames without one.
    m_snapNext = false;
    const Transform& vt = v->transform();
    Vec3 flat = vt.forward();
    flat.y = 0.0f;
    // A vehicle standing on its nose or tail has no usable heading, so the view keeps its last
    // one.
    const float heading = glm::length(flat) > 1e-3f ? yawOf(flat) : m_yaw;
    if (snap) m_yaw = heading;
    else m_yaw = wrapDegrees(m_yaw + deltaAngle(m_yaw, heading) * (1.0f - std::exp(-followRate * dt)));

    if (useOrbitReset && engine().time().unscaledTime() - m_lastOrbit > orbitResetDelay) {
        m_orbitYaw = moveTowards(m_orbitYaw, 0.0f, orbitResetSpeed * dt);
        m_orbitPitch = moveTowards(m_orbitPitch, 0.0f, orbitResetSpeed * dt);
    }

    const Quat around = eulerToQuat({m_orbitPitch, m_yaw + m_orbitYaw, 0.0f});
    const Vec3 aim = vt.position() + kUp * config.aimHeight;
    const Vec3 offset = around * Vec3(0.0f, config.height - config.aimHeight, -config.distance);
    Vec3 wanted = aim + offset;
    PhysicsWorld* world = PhysicsWorld::find(engine());
    const float reach = glm::length(offset);
    if (useOcclusion && world && reach > kMinDistance) {
        RayQuery query;
        query.mask = occlusionMask;
        // The ray starts at the vehicle, so without these exclusions its own body or trailer could
        // count as the obstacle.
        query.ignoreBody = v->rigidBody();
        if (VehicleTrailer* trailer = v->attachedTrailer()) query.ignoreBody2 = trailer->rigidBody();
        RaycastHit hit;
        if (world->raycast(aim, offset, reach, query, hit)) {
            // A hit at 5 m puts the camera 4.7 m from the aim point, while one at 1.1 m is held at
            // the 1 m minimum.
            wanted = aim + offset / reach * std::max(hit.distance - kWallGap, kMinDistance);
        }
    }
    transform().setPosition(wanted);
    const Vec3 look = aim - wanted;
    // With the camera on the aim point there is no direction to look in, so the old rotation
    // stays.
    if (glm::length(look) > 1e-4f) {
        transform().setRotation(lookRotation(look) * glm::angleAxis(radians(config.pitchAngle), kRight));
    }
}

} // namespace hh
