/*
 * Builds left-handed view and projection matrices from the object's transform and the lens fields,
 * with clip depth running from -1 to 1.
 */
#include "platform/cameras/camera.h"

#include "platform/core/transform.h"

namespace hh {

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    const Vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(radians(fieldOfView), aspect, nearClip, farClip);
}

} // namespace hh
