// VehicleRegistry: which vehicle the player drives and which chase camera shows it, for the whole run.
// Registering a vehicle points the chase camera at it; the input panel and the dashboard serve
// whatever vehicle is registered; de-registering releases it.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

#include <string>

namespace hh {

class Engine;
class VehicleCamera;
class VehicleController;

class VehicleRegistry {
public:
    static VehicleRegistry& of(Engine& engine);

    VehicleController* playerVehicle() const { return m_vehicle.get(); }
    VehicleCamera* playerCamera() const { return m_camera.get(); }

    /// Makes it the player vehicle as it is (control and engine unchanged).
    void registerPlayerVehicle(VehicleController& vehicle);
    void registerPlayerVehicle(VehicleController& vehicle, bool canControl, bool engineRunning);
    void deregisterPlayerVehicle();
    /// Builds the template at a pose and registers the vehicle it carries; null (and an error in the
    /// log) when the template is unknown or carries no VehicleController.
    VehicleController* spawnPlayerVehicle(const std::string& templateName, const Vec3& position, const Quat& rotation,
                                          bool canControl, bool engineRunning);

    void registerPlayerCamera(VehicleCamera& camera);
    void deregisterPlayerCamera();

private:
    Engine* m_engine = nullptr;
    Ref<VehicleController> m_vehicle;
    Ref<VehicleCamera> m_camera;
};

} // namespace hh
