// What the physics components hang on Bullet's collision objects (their user pointer), and the
// conversions between the engine's glm types and Bullet's. Used by the physics and vehicle code only.
#pragma once

#include "platform/core/math.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransform.h>

#include <vector>

namespace hh {

class Collider;
class RigidBody;

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& position, const Quat& rotation) { return btTransform(toBt(rotation), toBt(position)); }

/// Whether the segment crosses the box (as the broadphase's own ray walk asks before a shape is tested).
inline bool segmentCrossesBox(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi) {
    btVector3 dir = to - from;
    const btScalar len = dir.length();
    if (len <= 0.0f) return false;
    dir /= len;
    const btVector3 inverse(dir[0] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[0], dir[1] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[1],
                            dir[2] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[2]);
    const unsigned signs[3] = {inverse[0] < 0.0f, inverse[1] < 0.0f, inverse[2] < 0.0f};
    const btVector3 bounds[2] = {lo, hi};
    btScalar enter = 0.0f;
    return btRayAabb2(from, inverse, signs, bounds, enter, 0.0f, len);
}

/// One Bullet collision object as the engine sees it: either a RigidBody's compound (its colliders
/// are the compound's children, in child order) or a single static collider or trigger.
struct PhysicsProxy {
    /// The body this object simulates, or the body a trigger rides on; null for static colliders.
    RigidBody* body = nullptr;
    /// The collider of a static collider or trigger; null for a body's compound.
    Collider* single = nullptr;
    /// A body's colliders, indexed like the compound's child shapes.
    std::vector<Collider*> parts;
    bool trigger = false;
    /// The parts differ in layer or take part in ignored pairs, so contacts are filtered per part.
    bool filterParts = false;

    /// The collider behind a contact or ray hit on child `index` (ignored for single colliders).
    Collider* colliderAt(int index) const {
        if (single) return single;
        return index >= 0 && index < static_cast<int>(parts.size()) ? parts[static_cast<size_t>(index)] : nullptr;
    }
    int colliderCount() const { return single ? 1 : static_cast<int>(parts.size()); }
    Collider* colliderByOrder(int i) const { return single ? single : parts[static_cast<size_t>(i)]; }
};

inline PhysicsProxy* proxyOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsProxy*>(object->getUserPointer()) : nullptr;
}
} // namespace hh
