/*
 * Copies gear, speed, revs and engine state from the registered player vehicle on each update;
 * without one it clears them all, so no old reading lingers.
 */
#include "platform/vehicle/vehicle_dashboard.h"

#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"

namespace hh {

void VehicleDashboard::update() {
    VehicleController* v = VehicleRegistry::of(engine()).playerVehicle();
    if (!v) {
        m_gearLabel.clear();
        m_speed = m_rpm = 0.0f;
        m_engineRunning = false;
        return;
    }
    m_gearLabel = v->gearLabel();
    m_speed = v->speed();
    m_rpm = v->rpm();
    m_engineRunning = v->engineRunning();
}

} // namespace hh
