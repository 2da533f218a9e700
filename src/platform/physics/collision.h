// What a component hears when its collider starts or stops touching another: the other collider, its
// object and body, and where they touched.
#pragma once

#include "platform/core/math.h"

#include <vector>

namespace hh {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
    Vec3 point{0.0f};
    /// Points from the other collider towards this one: the way this side was pushed.
    Vec3 normal{0.0f, 1.0f, 0.0f};
    /// Negative while the two overlap.
    float separation = 0.0f;
};

struct Collision {
    /// The other collider, its object and the body it belongs to (null for a static collider).
    Collider* collider = nullptr;
    SceneObject* gameObject = nullptr;
    RigidBody* rigidbody = nullptr;
    /// This side's collider (a child collider when the hearing component sits on the body's root).
    Collider* thisCollider = nullptr;
    /// Where they touch; empty when the contact ended.
    std::vector<ContactPoint> contacts;
    /// This side's velocity minus the other's at the contact, taken just before the step that
    /// brought them together (so an impact reads at its full speed).
    Vec3 relativeVelocity{0.0f};
};

} // namespace hh
