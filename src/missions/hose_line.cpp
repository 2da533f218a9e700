/*
 * Derives the hose object's position, facing and z scale from its two ends in each late update.
 */
#include "missions/hose_line.h"

#include "platform/core/scene_object.h"

namespace hh {

void HoseLine::lateUpdate() {
    const Transform* a = from.get();
    const Transform* b = to.get();
    if (!a || !b) return;
    const Vec3 p = a->transformPoint(fromLocal);
    const Vec3 q = b->transformPoint(toLocal);
    const float length = glm::length(q - p);
    Transform& t = transform();
    t.setPosition((p + q) * 0.5f);
    // Ends that nearly meet give no direction to face, so the last rotation stays.
    if (length > 0.01f) t.lookAt(q);
    t.setLocalScale({1.0f, 1.0f, std::max(length, 0.01f)});
}

} // namespace hh
