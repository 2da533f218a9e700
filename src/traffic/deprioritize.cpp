/*
 * Sets the priority of the virtual camera on its own object to 0 when the scheduled call arrives.
 */
#include "traffic/deprioritize.h"

#include "platform/cameras/virtual_camera.h"
#include "platform/core/scene_object.h"

namespace hh {

Deprioritize::Deprioritize() { registerMethod("Deprio", [this] { Deprio(); }); }

void Deprioritize::Deprio() {
    if (VirtualCamera* c = getComponent<VirtualCamera>()) c->priority = 0;
}

} // namespace hh
