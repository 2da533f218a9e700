/*
 * Switches the cars' whole scene objects on and off. InstantiateTraffic either turns the listed
 * cars off or starts a repeating call by name, which the constructor's registration makes
 * possible. Each run then measures the cars against the player's position at that moment.
 */
#include "traffic/traffic_controller.h"

#include "platform/core/scene_object.h"
#include "traffic/spline_traffic_ai.h"

namespace hh {

TrafficController::TrafficController() { registerMethod("CheckStatusOfCars", [this] { CheckStatusOfCars(); }); }

void TrafficController::InstantiateTraffic() {
    if (!toInstantiateTraffic) {
        for (auto& car : AllVehicles) {
            if (car) car->sceneObject().setActive(false);
        }
        return;
    }
    // The isInvoking test keeps a second call from stacking another repeat.
    if (toReduceTraffic && !isInvoking("CheckStatusOfCars")) invokeRepeating("CheckStatusOfCars", 5.0, 5.0);
}

void TrafficController::CheckStatusOfCars() {
    const SceneObject* p = player.get();
    if (!p) return;
    const Vec3 at = p->transform().position();
    const float far = static_cast<float>(FarDistanceOfTraffic);
    for (auto& ref : AllVehicles) {
        SplineTrafficAI* car = ref.get();
        if (!car) continue;
        SceneObject& o = car->sceneObject();
        const Vec3 d = o.transform().position() - at;
        // Both sides are squared: with the limit at 40000, a car 150 m away gives 22500 and stays
        // on.
        const bool near = glm::dot(d, d) < far;
        if (near != o.activeSelf()) o.setActive(near);
    }
}

int TrafficController::activeCars() const {
    int n = 0;
    for (const auto& car : AllVehicles) {
        if (car && car->sceneObject().activeInHierarchy()) ++n;
    }
    return n;
}

} // namespace hh
