/*
 * Invokes its callbacks whenever a collider with the player's health component among its parents
 * enters, and can then destroy its own object.
 */
#include "portrait/pm_trigger_enter_event_caller.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "portrait/portrait_mode_health_controller.h"

namespace hh {

void PMTriggerEnterEventCaller::onTriggerEnter(Collider& other) {
    if (!other.sceneObject().getComponentInParent<PortraitModeHealthController>()) return;
    engine().log().info("Working");
    toDoOnPlayerEnter.invoke();
    if (destroyObjectAfterInvocation) engine().destroy(sceneObject());
}

} // namespace hh
