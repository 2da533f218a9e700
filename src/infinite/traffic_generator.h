// TrafficGenerator: one per road set (layer "Waypoints", so the player's forward ray finds it);
// when asked it puts waypoint traffic cars on the set's paths, away from the player and the junction,
// up to a fixed number of cars, one path every 0.25 s.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace hh {

class SceneObject;
class WaypointPath;

class TrafficGenerator : public Component {
public:
    Ref<SceneObject> Player;
    Ref<SceneObject> Junction;
    Ref<SceneObject> CarsParent;
    std::vector<Ref<WaypointPath>> ItsPaths;
    /// Passed to the cars made here (scene data of the road set).
    int cruiseSpeedMin = 15, cruiseSpeedMax = 24;
    float overtakeMinSpeedKmh = 150.0f;

    void generate4CarAsTraffic();
    /// Cars made by this generator since the scene started.
    int carsMade() const { return m_made; }

    void start() override;

private:
    Routine run();
    Routine attachEndEvent(SceneObject& car);
    int m_made = 0;
};

} // namespace hh
