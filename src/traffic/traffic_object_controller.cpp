/*
 * Fills a spline with cars drawn from a template list, recording each car's follower and start
 * percent. SpawnTrafficPM spaces the starts evenly and hands each to the list overload of
 * SpawnACar, which picks a template for the other overload to build and place. DeleteAllCars
 * empties both records and then destroys the cars themselves.
 */
#include "traffic/traffic_object_controller.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace hh {

std::vector<Ref<PathFollower>> TrafficObjectController::SpawnTrafficPM(int amount,
                                                                      const std::vector<TrafficCarTemplate>& trafficToSpawn) {
    amountToSpawn = amount;
    const SplinePath* s = toUseAsSpline.get();
    sceneObject().name = "Traffic_" + (s ? s->sceneObject().name : std::string()) + "_" +
                         (Both ? std::string("Both") : std::string(directionName(direction)));
    // An amount of 4 gives starts of 0, 0.25, 0.5 and 0.75. The end, 1.0, is not used, and an
    // amount of 0 skips the loop and with it the division.
    for (int i = 0; i < amountToSpawn; ++i) {
        SpawnACar(static_cast<double>(i) / amountToSpawn, trafficToSpawn);
    }
    // This is the whole list: cars from earlier calls are in it too, unless DeleteAllCars ran in
    // between.
    return splines;
}

void TrafficObjectController::SpawnACar(double startPosition, const std::vector<TrafficCarTemplate>& trafficToSpawn) {
    if (trafficToSpawn.empty()) return;
    // The last template of the list is never drawn (unless it is the only one).
    const int n = static_cast<int>(trafficToSpawn.size());
    const int i = n == 1 ? 0 : engine().random().range(0, n - 1);
    SpawnACar(startPosition, trafficToSpawn[static_cast<size_t>(i)]);
}

void TrafficObjectController::SpawnACar(double startPosition, const TrafficCarTemplate& toSpawn) {
    SceneObject& car = toSpawn(sceneObject().scene(), sceneObject());
    PathFollower* f = car.getComponent<PathFollower>();
    if (!f) return;
    Random& r = engine().random();
    const PathDirection dir = Both ? (r.range(0, 2) == 1 ? PathDirection::Backward : PathDirection::Forward) : direction;
    const float lane = r.range(0, 2) == 1 ? innerLane : outerLane;
    PathFollower::Placement placement;
    // The sign keeps a backward car on its own right: with a lane of 2.5, a forward car gets +2.5
    // and a backward one -2.5.
    placement.offset = {dir == PathDirection::Forward ? lane : -lane, 0.0f};
    f->setDirection(dir);
    f->setPlacement(placement);
    f->setSpline(toUseAsSpline.get());
    f->setPercent(startPosition);
    f->startPosition = startPosition;
    splines.emplace_back(f);
    allPositionsSet.push_back(startPosition);
}

void TrafficObjectController::ChangePositionOf(PathFollower& toChange, double positionNew) {
    toChange.setPercent(positionNew);
    toChange.startPosition = positionNew;
}

void TrafficObjectController::DespawnACar(SceneObject& toDesapwn) { engine().destroy(toDesapwn); }

void TrafficObjectController::DeleteAllCars() {
    splines.clear();
    allPositionsSet.clear();
    const auto& children = transform().children();
    // Cars are gathered first and destroyed afterwards, because destroying one changes the child
    // list being walked. Children without a PathFollower are left in place.
    std::vector<SceneObject*> doomed;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->sceneObject().getComponent<PathFollower>()) doomed.push_back(&(*it)->sceneObject());
    }
    for (SceneObject* o : doomed) engine().destroyImmediate(*o);
}

} // namespace hh
