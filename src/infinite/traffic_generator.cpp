/*
 * Fills a road set with traffic from a routine that visits one path at a time. For each path it
 * picks a random waypoint, checks the distances, creates a random vehicle there and hands it its
 * settings and path. A second routine per car then hooks the end of the path to the search for the
 * next one.
 */
#include "infinite/traffic_generator.h"

#include "infinite/car_ai_auto_get_next_path.h"
#include "infinite/car_ai_controller.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/templates.h"
#include "platform/paths/waypoint_path_mover.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"

#include <string>

namespace hh {

void TrafficGenerator::start() {
    // A player assigned beforehand is kept.
    if (!Player) {
        if (VehicleController* v = VehicleRegistry::of(engine()).playerVehicle()) Player = &v->sceneObject();
    }
}

void TrafficGenerator::generate4CarAsTraffic() { startRoutine(run()); }

Routine TrafficGenerator::run() {
    SceneObject* parent = CarsParent.get();
    // The limit is tested once per run, not per car: with 15 children and 6 paths a run may still
    // end at 21.
    if (!parent || parent->transform().childCount() > 15) co_return;
    // The routine is suspended between paths, so it walks a copy that changes to ItsPaths cannot
    // disturb.
    const std::vector<Ref<WaypointPath>> paths = ItsPaths;
    for (const Ref<WaypointPath>& pr : paths) {
        WaypointPath* path = pr.get();
        // Looked up again on each pass, because either object may have gone during the wait.
        SceneObject* cars = CarsParent.get();
        SceneObject* player = Player.get();
        if (path && cars && player && path->count() >= 4) {
            // The minimum of 4 points keeps the upper bound at 1 or more; a path of 10 points
            // gives 7, which keeps the start away from the path's end.
            const int a = engine().random().range(0, path->count() - 3);
            const Vec3 at = path->point(a);
            const bool farFromPlayer = glm::length(player->transform().position() - at) > 180.0f;
            const SceneObject* j = Junction.get();
            // A set without a junction passes this test.
            const bool farFromJunction = !j || glm::length(j->transform().position() - at) > 50.0f;
            if (farFromPlayer && farFromJunction) {
                const int n = engine().random().range(1, 17);
                SceneObject* car = engine().templates().instantiate("VehicleTemplates/veh" + std::to_string(n), at,
                                                                    kIdentityRotation, cars);
                if (car) {
                    ++m_made;
                    if (auto* ai = car->getComponent<CarAiController>()) {
                        ai->player = player;
                        ai->cruiseSpeedMin = cruiseSpeedMin;
                        ai->cruiseSpeedMax = cruiseSpeedMax;
                        ai->overtakeMinSpeedKmh = overtakeMinSpeedKmh;
                        // Made before the player was known: take its vehicle now.
                        ai->awakePlayer();
                    }
                    if (auto* mv = car->getComponent<WaypointPathMover>()) {
                        mv->path = path;
                        // The car was created at point a, so the mover has to start from the same
                        // index.
                        mv->startPoint = a;
                    }
                    startRoutine(attachEndEvent(*car));
                }
            }
        }
        // The wait also follows a path that was skipped.
        co_await waitForSeconds(0.25);
    }
}

Routine TrafficGenerator::attachEndEvent(SceneObject& carObj) {
    // The Ref is taken before the wait and checked after it, since the car may be destroyed
    // meanwhile.
    Ref<SceneObject> car(carObj);
    co_await waitForSeconds(0.0);
    SceneObject* c = car.get();
    if (!c) co_return;
    auto* mv = c->getComponent<WaypointPathMover>();
    auto* next = c->getComponent<CarAiIAutoGetNextPath>();
    WaypointPath* path = mv ? mv->path.get() : nullptr;
    if (!mv || !next || !path || path->count() == 0) co_return;
    while (static_cast<int>(mv->waypointEvents.size()) < path->count()) mv->waypointEvents.emplace_back();
    // The padding gives each waypoint an event: 10 points with 2 events get 8 more, so the last
    // event belongs to the tenth point. The callback holds a Ref because the component may be gone
    // when it fires.
    Ref<CarAiIAutoGetNextPath> n(*next);
    mv->waypointEvents.back().add([n] {
        if (CarAiIAutoGetNextPath* x = n.get()) x->startFindingNextPath();
    });
}

} // namespace hh
