// TrafficObjectController: the set-up step that fills one road spline with evenly spaced traffic cars,
// one or both ways, in two lanes per direction (right of the direction of travel).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/spline_path.h"

#include <functional>
#include <vector>

namespace hh {

class Scene;
class SceneObject;
class TrafficController;

/// Builds one car (with its PathFollower) under `parent`.
using TrafficCarTemplate = std::function<SceneObject&(Scene&, SceneObject& parent)>;

class TrafficObjectController : public Component {
public:
    Ref<TrafficController> trafficController;
    std::vector<Ref<PathFollower>> splines;
    bool Both = true;
    PathDirection direction = PathDirection::Forward;
    int amountToSpawn = 0;
    Ref<SplinePath> toUseAsSpline;
    std::vector<double> allPositionsSet;
    /// Lane offsets from the centre line: inner and outer lane.
    float innerLane = 2.5f, outerLane = 7.0f;

    std::vector<Ref<PathFollower>> SpawnTrafficPM(int amount, const std::vector<TrafficCarTemplate>& trafficToSpawn);
    void SpawnACar(double startPosition, const std::vector<TrafficCarTemplate>& trafficToSpawn);
    void SpawnACar(double startPosition, const TrafficCarTemplate& toSpawn);
    void ChangePositionOf(PathFollower& toChange, double positionNew);
    void DespawnACar(SceneObject& toDesapwn);
    void DeleteAllCars();
};

} // namespace hh
