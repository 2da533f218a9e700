/*
 * Copies the followed object's world position onto its own each update; without a target it stays
 * put.
 */
#include "utilities/fixed_position.h"

#include "platform/core/scene_object.h"

namespace hh {

void fixedPosition::update() {
    if (SceneObject* o = toFollowObject.get()) transform().setPosition(o->transform().position());
}

} // namespace hh
