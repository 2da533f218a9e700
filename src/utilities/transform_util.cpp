/*
 * Sets its object's world position and rotation from the given transform, once per call; scale is
 * not touched.
 */
#include "utilities/transform_util.h"

#include "platform/core/transform.h"

namespace hh {

void TransformUtil::SetPositionAndRotation(const Transform& targetPosition) {
    transform().setPositionAndRotation(targetPosition.position(), targetPosition.rotation());
}

} // namespace hh
