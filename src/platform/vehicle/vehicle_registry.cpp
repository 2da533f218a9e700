/*
 * Holds the current vehicle and camera as references and joins them in either order: whichever
 * registers second finds the other, and the camera gets its target. Spawning instantiates a
 * template, finds the controller in it and goes through the same registration.
 */
#include "platform/vehicle/vehicle_registry.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace hh {

VehicleRegistry& VehicleRegistry::of(Engine& engine) {
    VehicleRegistry& r = engine.runState<VehicleRegistry>();
    // Set on each call because spawnPlayerVehicle() takes no engine and reaches the templates and
    // the log through this pointer.
    r.m_engine = &engine;
    return r;
}

void VehicleRegistry::registerPlayerVehicle(VehicleController& vehicle) {
    m_vehicle = vehicle;
    if (VehicleCamera* cam = m_camera.get()) cam->setTarget(&vehicle);
}

void VehicleRegistry::registerPlayerVehicle(VehicleController& vehicle, bool canControl, bool engineRunning) {
    vehicle.canControl = canControl;
    if (engineRunning) vehicle.startEngine();
    else vehicle.killEngine();
    registerPlayerVehicle(vehicle);
}

void VehicleRegistry::deregisterPlayerVehicle() {
    // Read before the reset, because the comparison below still needs the old pointer.
    VehicleController* old = m_vehicle.get();
    m_vehicle.reset();
    if (VehicleCamera* cam = m_camera.get()) {
        // A camera already pointed at something else keeps its target.
        if (old && cam->target() == old) cam->dropTarget();
    }
}

VehicleController* VehicleRegistry::spawnPlayerVehicle(const std::string& templateName, const Vec3& position,
                                                       const Quat& rotation, bool canControl, bool engineRunning) {
    SceneObject* root = m_engine->templates().instantiate(templateName, position, rotation);
    if (!root) return nullptr;
    VehicleController* vehicle = root->getComponentInChildren<VehicleController>();
    if (!vehicle) {
        m_engine->log().errorf("Template '{}' has no VehicleController to drive", templateName);
        return nullptr;
    }
    registerPlayerVehicle(*vehicle, canControl, engineRunning);
    return vehicle;
}

void VehicleRegistry::registerPlayerCamera(VehicleCamera& camera) {
    m_camera = camera;
    // With no vehicle registered yet, the camera's target is left as it is.
    if (VehicleController* v = m_vehicle.get()) camera.setTarget(v);
}

void VehicleRegistry::deregisterPlayerCamera() { m_camera.reset(); }

} // namespace hh
