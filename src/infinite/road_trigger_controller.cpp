/*
 * Switches the exits of a piece on as a group and then closes at most one.
 */
#include "infinite/road_trigger_controller.h"

#include "platform/core/scene_object.h"

namespace hh {

void RoadTriggerController::enableAll() {
    for (const Ref<SceneObject>* t : {&StraightTrigger, &BackTrigger, &LeftTrigger, &RightTrigger})
        if (SceneObject* o = t->get()) o->setActive(true);
}

void RoadTriggerController::only(const Ref<SceneObject>& off) {
    // Opening everything first brings back whichever exit an earlier call had closed.
    enableAll();
    if (SceneObject* o = off.get()) o->setActive(false);
}

void RoadTriggerController::start() {
    enableAll();
    if (!enableBackTrigger)
        if (SceneObject* o = BackTrigger.get()) o->setActive(false);
}

} // namespace hh
