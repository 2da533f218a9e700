/*
 * Moves player control between two vehicles by parking one and registering the other. The two
 * flags make this a one-way sequence: one hand-over, then one hand-back, which does nothing unless
 * the hand-over came first.
 */
#include "missions/machine_handover.h"

#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"

namespace hh {

void MachineHandover::start() {
    // A machine handed over before this runs must not be parked again.
    if (VehicleController* m = machine.get(); m && !m_handedOver) park(*m);
}

void MachineHandover::park(VehicleController& v) {
    v.canControl = false;
    v.inputs() = VehicleInputs{0.0f, 1.0f, 0.0f, true};
    if (RigidBody* body = v.rigidBody()) {
        // Stops the body at once instead of leaving it to roll on under the held inputs.
        body->setVelocity(Vec3(0.0f));
        body->setAngularVelocity(Vec3(0.0f));
    }
}

void MachineHandover::handOver() {
    VehicleController* m = machine.get();
    if (!m || m_handedOver || m_handedBack) return; // once per level
    VehicleRegistry& registry = VehicleRegistry::of(engine());
    // Read before the machine is registered as the player's vehicle, or the way back would be
    // lost.
    m_previous = registry.playerVehicle();
    if (VehicleController* previous = m_previous.get()) park(*previous);
    m->canControl = true;
    registry.registerPlayerVehicle(*m, true, true);
    m_handedOver = true;
}

void MachineHandover::handBack() {
    if (!m_handedOver || m_handedBack) return;
    m_handedBack = true;
    m_handedOver = false;
    VehicleRegistry& registry = VehicleRegistry::of(engine());
    if (VehicleController* m = machine.get()) park(*m);
    if (VehicleController* previous = m_previous.get()) {
        previous->canControl = true;
        previous->inputs() = VehicleInputs{};
        registry.registerPlayerVehicle(*previous);
    }
}

} // namespace hh
