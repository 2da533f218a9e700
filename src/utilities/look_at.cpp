#include "utilities/look_at.h"

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

#include <cmath>

namespace hh {

void SimpleLookAt::lateUpdate() {
    const Transform* target = lookAtTarget.get();
    if (!target || !_transf) return;
    // Looking at a point on top of itself has no direction; the last one is kept.
    const Vec3 to = target->position() - _transf->position();
    if (glm::dot(to, to) < 1e-8f) return;
    _transf->lookAt(*target);
}

void LookAtCameraBehaviour::lateUpdate() {
    const SceneObject* cam = cameraLookAt.get();
    if (!cam) return;
    const Vec3 own = transform().position();
    const Vec3 seen = cam->transform().position();
    const Vec3 point{seen.x, own.y, seen.z};
    if (std::fabs(point.x - own.x) + std::fabs(point.z - own.z) < 1e-4f) return;
    transform().lookAt(point);
}

} // namespace hh
