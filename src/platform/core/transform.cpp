#include "platform/core/transform.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace hh {

const std::shared_ptr<LifeToken>& Transform::lifeToken() const { return m_owner->lifeToken(); }

void Transform::markWorldDirty() {
    // Children's world poses depend on ours; walk the subtree once, leaves aside (they see the change
    // in this transform's version).
    m_worldDirty = true;
    ++m_worldVersion;
    notifyObserver();
    for (Transform* c : m_walked) c->markWorldDirty();
}

template <class Change>
void Transform::reshape(Change&& change) {
    const std::uint64_t version = worldVersion();
    const bool wasStale = stale();
    Transform* const oldParent = m_parent;
    const bool wasWalked = m_parent && !lazy();
    change();
    m_worldVersion = lazy() ? version - m_parent->m_worldVersion : version;
    m_worldDirty = wasStale;
    if (lazy()) m_madeAtParentVersion = m_parent->m_worldVersion;
    // Keep the parents' lists of children to walk.
    const bool walked = m_parent && !lazy();
    if (wasWalked && (!walked || m_parent != oldParent)) std::erase(oldParent->m_walked, this);
    if (walked && (!wasWalked || m_parent != oldParent)) m_parent->m_walked.push_back(this);
}

void Transform::setObserver(TransformObserver* o) {
    reshape([&] { m_observer = o; });
}

void Transform::releaseChildren() {
    reshape([&] {
        for (Transform* ch : m_children) ch->reshape([&] { ch->m_parent = nullptr; });
        m_children.clear();
    });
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

namespace {

// Both matrices are affine (a turn and scale, then a move): their product needs the 3x3 parts and
// the move only, a third of a general product's work.
Mat4 affineProduct(const Mat4& a, const Mat4& b) {
    const glm::mat3 a3(a);
    Mat4 m;
    m[0] = Vec4(a3 * Vec3(b[0]), 0.0f);
    m[1] = Vec4(a3 * Vec3(b[1]), 0.0f);
    m[2] = Vec4(a3 * Vec3(b[2]), 0.0f);
    m[3] = Vec4(a3 * Vec3(b[3]) + Vec3(a[3]), 1.0f);
    return m;
}

bool near(float a, float b) { return std::abs(a - b) < 1e-5f; }

} // namespace

const Mat4& Transform::localToWorldMatrix() const {
    if (stale()) {
        const glm::mat3 turn = glm::mat3_cast(m_localRotation);
        // Under a parent that leaves its children's poses as they are (a holder at the origin, as
        // the town's cars have), the world pose is the local one, made in place.
        const bool parentMoves = m_parent && !m_parent->isIdentity();
        Mat4 local;
        Mat4& made = parentMoves ? local : m_world;
        made[0] = Vec4(turn[0] * m_localScale.x, 0.0f);
        made[1] = Vec4(turn[1] * m_localScale.y, 0.0f);
        made[2] = Vec4(turn[2] * m_localScale.z, 0.0f);
        made[3] = Vec4(m_localPosition, 1.0f);
        if (parentMoves) {
            m_world = affineProduct(m_parent->m_world, local);
            m_worldRotation = glm::normalize(m_parent->m_worldRotation * m_localRotation);
        } else {
            m_worldRotation = m_localRotation;
        }
        const bool ownUnscaled = m_localScale == Vec3(1.0f);
        m_worldUnscaled = ownUnscaled && (!parentMoves || m_parent->m_worldUnscaled);
        m_worldIsIdentity = !parentMoves && m_localPosition == Vec3(0.0f) && m_localRotation == kIdentityRotation && ownUnscaled;
        m_worldDirty = false;
        if (m_parent) m_madeAtParentVersion = m_parent->m_worldVersion;
    }
    return m_world;
}

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

bool Transform::isIdentity() const {
    localToWorldMatrix();
    return m_worldIsIdentity;
}

Quat Transform::rotation() const {
    localToWorldMatrix(); // made with the pose
    return m_worldRotation;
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
    setLocalRotation(glm::conjugate(m_parent->rotation()) * q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    // One walk of the subtree for both (a moving car carries a score of parts).
    if (!m_parent) {
        m_localRotation = glm::normalize(q);
        m_localPosition = p;
    } else if (m_parent->isIdentity()) {
        m_localRotation = glm::normalize(q);
        m_localPosition = p;
    } else {
        m_localRotation = glm::normalize(glm::conjugate(m_parent->rotation()) * q); // a unit turn's inverse
        m_localPosition = m_parent->inverseTransformPoint(p);
    }
    markWorldDirty();
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Mat4& m = localToWorldMatrix();
    const Vec3 x(m[0]), y(m[1]), z(m[2]);
    // Unit axes at right angles (any unscaled chain): the inverse turn is the transpose.
    if (hasUnitAxes(glm::mat3(m), 1e-5f) && near(glm::dot(x, y), 0.0f) && near(glm::dot(x, z), 0.0f) &&
        near(glm::dot(y, z), 0.0f)) {
        const Vec3 d = world - Vec3(m[3]);
        return {glm::dot(x, d), glm::dot(y, d), glm::dot(z, d)};
    }
    return Vec3(glm::inverse(m) * Vec4(world, 1.0f));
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
    // This transform first: while it is a leaf its version is counted from its parent's, which is a
    // whole count only while the parent still has it as a child.
    Transform* parent = m_parent;
    reshape([&] { m_parent = nullptr; });
    parent->reshape([&] {
        auto& siblings = parent->m_children;
        if (auto it = std::find(siblings.rbegin(), siblings.rend(), this); it != siblings.rend())
            siblings.erase(std::next(it).base());
    });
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
    // The parent first: with a child it counts its own version whole, which this one's is counted from.
    if (parent) parent->reshape([&] { parent->m_children.push_back(this); });
    reshape([&] { m_parent = parent; });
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
