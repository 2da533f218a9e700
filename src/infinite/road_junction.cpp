/*
 * Pauses a tagged traffic car for waitSeconds when it enters, taking the mover from the collider's
 * object or its parents.
 */
#include "infinite/road_junction.h"

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/paths/waypoint_path_mover.h"

namespace hh {

void RoadJunction::onTriggerEnter(Collider& other) {
    SceneObject& o = other.sceneObject();
    if (!o.compareTag("AutonomousVehicle")) return;
    if (auto* mv = o.getComponentInParent<WaypointPathMover>()) mv->pause(waitSeconds);
}

} // namespace hh
