/*
 * Runs an operation as a pair of steps around isInitiated: starting shows one set of objects and
 * hides the other, completing reverses both.
 */
#include "missions/cs_controller.h"

#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"

namespace hh {

namespace {
void setAllActive(const std::vector<Ref<SceneObject>>& objects, bool active) {
    for (const Ref<SceneObject>& o : objects)
        if (o) o->setActive(active);
}
} // namespace

void CS_Controller::ObjectDropped(Transform& /*load*/) { onDropObject.invoke(); }

void CS_Controller::ObjectPicked(Transform& /*load*/) { onPickupObject.invoke(); }

void CS_Controller::Inititate() {
    if (isInitiated) return;
    isInitiated = true;
    setAllActive(toOpen, true);
    setAllActive(toClose, false);
    if (controllerCanvas) controllerCanvas->setEnabled(true);
    onStartOperation.invoke();
}

void CS_Controller::Inititate(Transform& load) {
    // The load is stored before the virtual call, because an override such as ForkliftController's
    // reads toPickup while starting. If an operation is already running, only the target changes.
    toPickup = &load.sceneObject();
    Inititate();
}

void CS_Controller::CompleteTask() {
    if (!isInitiated) return;
    // Cleared before the callbacks run, so one of them may start the next operation.
    isInitiated = false;
    setAllActive(toOpen, false);
    setAllActive(toClose, true);
    if (controllerCanvas) controllerCanvas->setEnabled(false);
    onCompleteOperation.invoke();
}

} // namespace hh
