#include "platform/core/transform.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

#include <algorithm>
#include <deque>

namespace hh {

const std::shared_ptr<LifeToken>& Transform::lifeToken() const { return m_owner->lifeToken(); }

void Transform::markWorldDirty() {
    // Children's world poses depend on ours; walk the subtree once.
    m_worldDirty = true;
    ++m_worldVersion;
    notifyObserver();
    for (Transform* c : m_children) c->markWorldDirty();
}

void Transform::setLocalPosition(const Vec3& p) {
    m_localPosition = p;
    markWorldDirty();
}

void Transform::setLocalRotation(const Quat& q) {
    m_localRotation = glm::normalize(q);
    markWorldDirty();
}

void Transform::setLocalScale(const Vec3& s) {
    m_localScale = s;
    markWorldDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
    if (m_worldDirty) {
        Mat4 local = glm::translate(Mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                     glm::scale(Mat4(1.0f), m_localScale);
        m_world = m_parent ? m_parent->localToWorldMatrix() * local : local;
        m_worldDirty = false;
    }
    return m_world;
}

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

Quat Transform::rotation() const {
    Quat q = m_localRotation;
    for (const Transform* p = m_parent; p; p = p->m_parent) q = p->m_localRotation * q;
    return glm::normalize(q);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = m_localScale;
    for (const Transform* p = m_parent; p; p = p->m_parent) s *= p->m_localScale;
    return s;
}

void Transform::setPosition(const Vec3& p) {
    if (!m_parent) {
        setLocalPosition(p);
        return;
    }
    setLocalPosition(m_parent->inverseTransformPoint(p));
}

void Transform::setRotation(const Quat& q) {
    if (!m_parent) {
        setLocalRotation(q);
        return;
    }
    setLocalRotation(glm::inverse(m_parent->rotation()) * q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    // One walk of the subtree for both (a moving car carries a score of parts).
    if (!m_parent) {
        m_localRotation = glm::normalize(q);
        m_localPosition = p;
    } else {
        m_localRotation = glm::normalize(glm::inverse(m_parent->rotation()) * q);
        m_localPosition = m_parent->inverseTransformPoint(p);
    }
    markWorldDirty();
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(world, 1.0f));
}

void Transform::rotateWorld(const Vec3& axis, float angleDegrees) {
    setRotation(glm::angleAxis(radians(angleDegrees), glm::normalize(axis)) * rotation());
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& up) {
    const Vec3 d = worldPoint - position();
    if (glm::length(d) < 1e-6f) return;
    setRotation(lookRotation(d, up));
}

void Transform::detachFromParent() {
    if (!m_parent) return;
    // A child is in its parent's list once; from the back, so that a parent losing its children newest
    // first (a scene unloading) does it in linear time.
    auto& siblings = m_parent->m_children;
    if (auto it = std::find(siblings.rbegin(), siblings.rend(), this); it != siblings.rend())
        siblings.erase(std::next(it).base());
    m_parent = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (m_owner->isDestroyedOrDying() || (parent && parent->m_owner->isDestroyedOrDying())) {
        // Its memory goes at the end of the frame: a link to it would outlive it.
        m_owner->engine().log().errorf("'{}' not parented to '{}': {} is destroyed", m_owner->name,
                                       parent ? parent->m_owner->name : std::string("the scene root"),
                                       m_owner->isDestroyedOrDying() ? "the child" : "that object");
        return;
    }
    for (Transform* p = parent; p; p = p->m_parent) {
        if (p == this) return; // would make a cycle
    }
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    const bool wasActive = m_owner->activeInHierarchy();
    detachFromParent();
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    if (worldPositionStays) {
        if (parent) {
            m_localRotation = glm::normalize(glm::inverse(parent->rotation()) * worldRot);
            m_localPosition = parent->inverseTransformPoint(worldPos);
            const Vec3 ps = parent->lossyScale();
            m_localScale = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                                ps.z != 0 ? worldScale.z / ps.z : 0);
        } else {
            m_localRotation = worldRot;
            m_localPosition = worldPos;
            m_localScale = worldScale;
        }
    }
    markWorldDirty();
    m_owner->onHierarchyChanged(wasActive);
}

Transform* Transform::getChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_children[static_cast<size_t>(index)];
}

Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->m_children) {
            if (c->m_owner->name == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform* Transform::findDeep(std::string_view name) const {
    std::deque<const Transform*> queue(m_children.begin(), m_children.end());
    while (!queue.empty()) {
        const Transform* t = queue.front();
        queue.pop_front();
        if (t->m_owner->name == name) return const_cast<Transform*>(t);
        queue.insert(queue.end(), t->m_children.begin(), t->m_children.end());
    }
    return nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p; p = p->m_parent) {
        if (p == &ancestor) return true;
    }
    return false;
}

int Transform::siblingIndex() const {
    if (!m_parent) return 0;
    const auto& s = m_parent->m_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

} // namespace hh
