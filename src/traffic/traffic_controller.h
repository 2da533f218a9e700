// TrafficController: the scene's manager of spline traffic cars. Either every car is off, or only the
// cars near the player stay active, checked every 5 s (squared distances, no square roots).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace hh {

class SceneObject;
class SplineTrafficAI;
class TrafficObjectController;

class TrafficController : public Component {
public:
    TrafficController();

    Ref<SceneObject> player;
    std::vector<Ref<SplineTrafficAI>> AllVehicles;
    /// Squared metres: a car stays active while nearer than this (40000: 200 m).
    int FarDistanceOfTraffic = 40000;
    bool toReduceTraffic = true;
    bool toInstantiateTraffic = true;
    /// Scene build data: the set-up tools that made the cars.
    std::vector<Ref<TrafficObjectController>> allTrafficObjectControllers;

    void InstantiateTraffic();
    void CheckStatusOfCars();
    /// Cars active now (what the player could meet).
    int activeCars() const;
};

} // namespace hh
