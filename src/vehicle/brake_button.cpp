/*
 * Slows the player's vehicle by trimming its body's velocity directly. StartBrake decides once, at
 * the press, whether to assist, so the braking carries on below the threshold speed; fixedUpdate
 * then does the slowing each physics step until EndBrake clears the flag.
 */
#include "vehicle/brake_button.h"

#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_settings.h"

#include <glm/geometric.hpp>

namespace hh {

namespace {
constexpr float kAssistFromSpeed = 2.0f; // km/h
}

void BrakeButton::StartBrake() {
    if (!m_carBody) {
        // First press, or the vehicle was replaced since.
        m_carCont = VehicleRegistry::of(engine()).playerVehicle();
        m_carBody = m_carCont ? m_carCont->rigidBody() : nullptr;
    }
    VehicleController* car = m_carCont.get();
    if (car && m_carBody && car->speed() > kAssistFromSpeed && !VehicleSettings::of(engine()).autoReverse)
        m_hasBeenPressed = true;
}

void BrakeButton::EndBrake() { m_hasBeenPressed = false; }

void BrakeButton::fixedUpdate() {
    if (!m_hasBeenPressed) return;
    RigidBody* body = m_carBody.get();
    // The body went away during the press: the assist ends, and the next press looks the vehicle
    // up again.
    if (!body) {
        m_hasBeenPressed = false;
        return;
    }
    const Vec3 v = body->velocity();
    const float speed = glm::length(v);
    // With a multiplier of 3 and a step of 0.02 s, 0.06 m/s comes off each time. Scaling the
    // vector keeps its direction; the last bit is set to zero outright, which also avoids dividing
    // by a speed of 0.
    const float step = multiplier * engine().time().fixedDeltaTime();
    body->setVelocity(speed <= step ? Vec3{0.0f} : v * ((speed - step) / speed));
}

} // namespace hh
