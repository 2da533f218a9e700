// Position, rotation and scale of a scene object, local to its parent, with the world pose cached.
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace hh {

class SceneObject;
class Transform;
struct LifeToken;

/// Told whenever a watched transform's world pose may have changed (itself, a parent, its parent
/// chain, or its object's layer), so a system that mirrors many still objects (physics) need not
/// look at all of them every step.
class TransformObserver {
public:
    virtual ~TransformObserver() = default;
    virtual void transformChanged(Transform& t) = 0;
};

class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return *m_owner; }
    const std::shared_ptr<LifeToken>& lifeToken() const;

    // Local pose.
    const Vec3& localPosition() const { return m_localPosition; }
    const Quat& localRotation() const { return m_localRotation; }
    const Vec3& localScale() const { return m_localScale; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return quatToEuler(m_localRotation); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(eulerToQuat(e)); }

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(eulerToQuat(e)); }
    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    Vec3 forward() const { return rotation() * kForward; }
    /// The way the object faces on the ground plane, of unit length (+Z for one facing straight up or down).
    Vec3 flatForward() const {
        Vec3 f = forward();
        f.y = 0.0f;
        return glm::length(f) > 1e-4f ? glm::normalize(f) : kForward;
    }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

    void translate(const Vec3& delta) { setPosition(position() + delta); }
    /// Rotates by Euler angles about the object's own axes.
    void rotateLocal(const Vec3& eulerDegrees) { setLocalRotation(m_localRotation * eulerToQuat(eulerDegrees)); }
    /// Rotates by `angle` degrees about a world axis.
    void rotateWorld(const Vec3& axis, float angleDegrees);
    /// Turns the forward axis toward a world point, keeping `up` as close to up as possible.
    void lookAt(const Vec3& worldPoint, const Vec3& up = kUp);
    void lookAt(const Transform& target, const Vec3& up = kUp) { lookAt(target.position(), up); }

    // Hierarchy.
    Transform* parent() const { return m_parent; }
    /// Re-parents; with worldPositionStays the world pose is kept, otherwise the local pose is.
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return m_children; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* getChild(int index) const;
    /// A descendant by name or by slash-separated path ("Body/Wheel_Front_L"); direct children first.
    Transform* find(std::string_view nameOrPath) const;
    /// A descendant at any depth with this name, breadth first.
    Transform* findDeep(std::string_view name) const;
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;
    int siblingIndex() const;

    /// No scale anywhere up the chain: the world matrix's axes are its turn (unit and square).
    bool unscaled() const {
        localToWorldMatrix();
        return m_worldUnscaled;
    }
    /// Bumped whenever this transform's world pose may have changed (by one for each change of its own
    /// or of a parent's).
    std::uint64_t worldVersion() const { return lazy() ? m_worldVersion + m_parent->m_worldVersion : m_worldVersion; }
    /// One observer per transform (the physics world, for its still colliders); null to stop.
    void setObserver(TransformObserver* o);
    TransformObserver* observer() const { return m_observer; }
    void notifyObserver() {
        if (m_observer) m_observer->transformChanged(*this);
    }

private:
    friend class SceneObject;
    friend class Engine;
    void markWorldDirty();
    void detachFromParent();
    /// Drops every child's link to this transform (its object is going).
    void releaseChildren();

    // A leaf (a parented transform with no children and no observer: a car's lamp, a wheel) is not
    // walked when a parent moves: it counts its own changes and compares its parent's version with
    // the one its matrix was made at. A parent's move then costs one step, however many leaves it has.
    bool lazy() const { return m_parent && m_children.empty() && !m_observer; }
    /// The world pose is exactly the identity (a holder at the origin, unturned and unscaled).
    bool isIdentity() const;
    bool stale() const { return m_worldDirty || (lazy() && m_madeAtParentVersion != m_parent->m_worldVersion); }
    /// Keeps the version and staleness across a change of whether the transform is a leaf.
    template <class Change>
    void reshape(Change&& change);

    SceneObject* m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    std::vector<Transform*> m_walked; // the children that are no leaves: a move walks only these
    Vec3 m_localPosition{0.0f};
    Quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 m_localScale{1.0f};
    mutable Mat4 m_world{1.0f};
    mutable Quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f}; // made with m_world
    mutable bool m_worldIsIdentity = false;                // m_world is exactly the identity
    mutable bool m_worldUnscaled = true;                   // made with m_world: see unscaled()
    mutable bool m_worldDirty = true;
    std::uint64_t m_worldVersion = 1; // a leaf's own changes only (its parent's are added)
    mutable std::uint64_t m_madeAtParentVersion = 0; // a leaf's: its parent's version when m_world was made
    TransformObserver* m_observer = nullptr;
};

} // namespace hh
