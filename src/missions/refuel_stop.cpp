/*
 * Remembers the player's vehicle from trigger entry to exit and polls its speed in between, since
 * a vehicle may enter too fast and slow down later.
 */
#include "missions/refuel_stop.h"

#include "missions/fill_tank_controller.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_controller.h"

#include <cmath>

namespace hh {

void RefuelStop::onTriggerEnter(Collider& other) {
    if (!other.sceneObject().compareTag("Player")) return;
    if (VehicleController* v = other.getComponentInParent<VehicleController>()) m_vehicle = v;
}

void RefuelStop::onTriggerExit(Collider& other) {
    if (!other.sceneObject().compareTag("Player") || !m_vehicle) return;
    // Another vehicle leaving does not end the stop for the remembered one.
    if (other.getComponentInParent<VehicleController>() != m_vehicle.get()) return;
    m_vehicle.reset();
    FillTankController* t = tank.get();
    if (t && t->isInitiated) t->Abandon();
}

void RefuelStop::update() {
    FillTankController* t = tank.get();
    const VehicleController* v = m_vehicle.get();
    if (!t || !v || t->isInitiated || t->isComplete()) return;
    // The absolute value matters: a speed of -10 would otherwise pass as below 4.
    if (std::abs(v->speed()) < maxSpeedKmh) t->Initiate();
}

} // namespace hh
