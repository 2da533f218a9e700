// PhysicsWorld's ray casts and box looks: Bullet's own walk of its world for most, exact answers
// against boxes for rays among what one look gathered, and the parked bodies' grid for bodies kept
// out of the step.
#include "platform/physics/physics_world.h"
#include "platform/physics/filtering_world.h"

#include "platform/core/scene_object.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace hh {

namespace {

// Ray query that sees colliders by their own layer (also the parts of a compound) and skips triggers
// unless asked.
struct LayerRay : public btCollisionWorld::RayResultCallback {
    LayerRay(const btVector3& from, const btVector3& to, const RayQuery& q, std::vector<RaycastHit>* all)
        : m_from(from), m_to(to), m_mask(q.mask), m_triggers(q.hitTriggers), m_ignore{q.ignoreBody, q.ignoreBody2},
          m_all(all) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool accepts(const Collider* c) const {
        return c && c->isSimulated() && (m_mask & Layers::bit(c->sceneObject().layerIndex())) &&
               (m_triggers || !c->isTrigger);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return wants(proxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
    }
    bool wants(const PhysicsProxy* p) const {
        if (!p || (p->trigger && !m_triggers)) return false;
        if (p->body && (p->body == m_ignore[0] || p->body == m_ignore[1])) return false;
        for (int i = 0; i < p->colliderCount(); ++i) {
            if (accepts(p->colliderByOrder(i))) return true;
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const PhysicsProxy* p = proxyOf(r.m_collisionObject);
        const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = p ? p->colliderAt(part) : nullptr;
        if (!accepts(c)) return m_closestHitFraction;
        if (!m_all && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        RaycastHit hit;
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.normal = glm::normalize(toVec3(n));
        hit.point = toVec3(m_from.lerp(m_to, r.m_hitFraction));
        hit.collider = c;
        hit.rigidbody = p->body;
        hit.gameObject = &c->sceneObject();
        hit.distance = r.m_hitFraction; // scaled to metres by the caller
        if (m_all) {
            m_all->push_back(hit);
            return m_closestHitFraction;
        }
        m_closest = hit;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        return r.m_hitFraction;
    }

    btVector3 m_from, m_to;
    LayerMask m_mask;
    bool m_triggers;
    const RigidBody* m_ignore[2];
    std::vector<RaycastHit>* m_all;
    RaycastHit m_closest;
};

// Hands Bullet's hits on one part of a body to the ray with the part's index, as Bullet's own walk of
// a compound does.
struct PartRay : public btCollisionWorld::RayResultCallback {
    PartRay(LayerRay& ray, int part) : m_ray(ray), m_part(part) {
        m_closestHitFraction = ray.m_closestHitFraction;
        m_flags = ray.m_flags;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = m_part;
        btCollisionWorld::LocalRayResult result(r.m_collisionObject, m_part >= 0 ? &info : r.m_localShapeInfo,
                                                r.m_hitNormalLocal, r.m_hitFraction);
        m_closestHitFraction = m_ray.addSingleResult(result, normalInWorldSpace);
        return m_closestHitFraction;
    }
    LayerRay& m_ray;
    int m_part;
};

void bulletRayAgainstPart(const btVector3& from, const btVector3& to, const btTransform& pose, const btCollisionShape& shape,
                          int part, LayerRay& ray, const btCollisionObject* object) {
    btTransform fromT, toT;
    fromT.setIdentity();
    fromT.setOrigin(from);
    toT.setIdentity();
    toT.setOrigin(to);
    PartRay partRay(ray, part);
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(object), &shape, pose, partRay);
}

// A ray from `from` to `to` against one box, answered exactly (the slabs of its faces) rather than by
// Bullet's convex cast: the same first crossing of the surface, on a face, with that face's normal.
// Bullet rounds a box's edges by its collision margin: a ray that misses the sharp box misses it, one
// that meets a face clear of the rounding meets it there, and one starting inside clear of the
// rounding meets nothing; a ray meeting the rounding, or starting in it, is left to Bullet's own cast.
void rayAgainstBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btBoxShape& box, int child,
                   LayerRay& ray, const btCollisionObject* object) {
    const btVector3 o = pose.invXform(from);
    const btVector3 d = pose.invXform(to) - o;
    const btVector3 h = box.getHalfExtentsWithMargin();
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (o[i] < -h[i] || o[i] > h[i]) return;
            continue;
        }
        btScalar t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return;
    }
    if (axis < 0 || exit < 0.0f || enter > 1.0f || enter >= ray.m_closestHitFraction) return;
    const btScalar round = box.getMargin();
    // Starting within the box clear of its rounded shell, Bullet's cast finds no crossing (its
    // distance search meets the box at once and reports none): neither does this, at a fraction of
    // the cost (a car's rays start inside the light's check volume it is driving through).
    if (enter < 0.0f && std::abs(o[0]) < h[0] - round && std::abs(o[1]) < h[1] - round && std::abs(o[2]) < h[2] - round) return;
    const btVector3 at = o + d * enter;
    bool onFlat = enter >= 0.0f;
    for (int i = 0; i < 3 && onFlat; ++i) onFlat = i == axis || std::abs(at[i]) < h[i] - round;
    if (!onFlat) {
        bulletRayAgainstPart(from, to, pose, box, child, ray, object);
        return;
    }
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    btCollisionWorld::LocalRayResult result(object, child >= 0 ? &info : nullptr, pose.getBasis() * n, enter);
    ray.addSingleResult(result, true);
}

// One collision object against the ray: boxes (alone or as the parts of a body) exactly, any other
// shape by Bullet's own test.
void rayAgainstObject(const btVector3& from, const btVector3& to, const btCollisionObject* object, LayerRay& ray) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btTransform& pose = object->getWorldTransform();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        rayAgainstBox(from, to, pose, *static_cast<const btBoxShape*>(shape), -1, ray, object);
        return;
    }
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        bool boxes = true;
        for (int i = 0; i < compound->getNumChildShapes() && boxes; ++i)
            boxes = compound->getChildShape(i)->getShapeType() == BOX_SHAPE_PROXYTYPE;
        if (boxes) {
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                rayAgainstBox(from, to, pose * compound->getChildTransform(i),
                              *static_cast<const btBoxShape*>(compound->getChildShape(i)), i, ray, object);
            }
            return;
        }
    }
    bulletRayAgainstPart(from, to, pose, *shape, -1, ray, object);
}
} // namespace

template <class Ray> void PhysicsWorld::rayAmongParked(const btVector3& from, const btVector3& to, Ray& ray) const {
    m_parked.rayAmong(from, to, ray, m_lastDt, [&](const RigidBody& body) { rayAgainstObject(from, to, body.m_body.get(), ray); });
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, RaycastHit& out,
                           bool hitTriggers) {
    RayQuery q;
    q.mask = mask;
    q.hitTriggers = hitTriggers;
    return raycast(origin, direction, maxDistance, q, out);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, bool hitTriggers) {
    RayQuery q;
    q.mask = mask;
    q.hitTriggers = hitTriggers;
    return raycastAll(origin, direction, maxDistance, q);
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, const RayQuery& query,
                           RaycastHit& out) {
    const float len = glm::length(direction);
    if (len < 1e-6f || maxDistance <= 0.0f) return false;
    flush();
    return castRayNow(origin, origin + direction / len * maxDistance, query, out);
}

bool PhysicsWorld::castRayNow(const Vec3& from, const Vec3& to, const RayQuery& query, RaycastHit& out) {
    const btVector3 a = toBt(from), b = toBt(to);
    LayerRay ray(a, b, query, nullptr);
    m_world->rayTest(a, b, ray);
    rayAmongParked(a, b, ray);
    if (!ray.hasHit()) return false;
    out = ray.m_closest;
    out.distance *= glm::length(to - from);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 const RayQuery& query) {
    std::vector<RaycastHit> hits;
    raycastAll(origin, direction, maxDistance, query, hits);
    return hits;
}

namespace {
/// Stops at the first proxy a ray of the query could hit.
struct AnyInBox : public btBroadphaseAabbCallback {
    explicit AnyInBox(const RayQuery& q) : ray(btVector3(0, 0, 0), btVector3(0, 0, 0), q, nullptr) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (ray.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) found = true;
        return !found;
    }
    LayerRay ray;
    bool found = false;
};
} // namespace

bool PhysicsWorld::anyInBox(const Vec3& lo, const Vec3& hi, const RayQuery& query) {
    flush();
    AnyInBox box(query);
    m_broadphase->aabbTest(toBt(lo), toBt(hi), box);
    if (!box.found) {
        m_parked.forIn(toBt(lo), toBt(hi), [&](const Parked& p) { box.found = box.found || ParkedBodies::wanted(box.ray, p.body, p.layers); });
    }
    return box.found;
}

namespace {
/// Scales a ray's hits from shares of its length to metres and puts them nearest first, ties in the
/// order found. A ray meets a handful at most: an insertion sort needs no buffer, as a stable sort does.
void nearestFirst(std::vector<RaycastHit>& hits, float maxDistance) {
    for (RaycastHit& h : hits) h.distance *= maxDistance;
    for (size_t i = 1; i < hits.size(); ++i) {
        for (size_t j = i; j > 0 && hits[j].distance < hits[j - 1].distance; --j) std::swap(hits[j], hits[j - 1]);
    }
}

/// Gathers every proxy a ray of the query could hit.
struct GatherInBox : public btBroadphaseAabbCallback {
    GatherInBox(const RayQuery& q, PhysicsWorld::RayCandidates& out)
        : ray(btVector3(0, 0, 0), btVector3(0, 0, 0), q, nullptr), found(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (ray.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    LayerRay ray;
    PhysicsWorld::RayCandidates& found;
};
} // namespace

bool PhysicsWorld::gatherInBox(const Vec3& lo, const Vec3& hi, const RayQuery& query, RayCandidates& out) {
    out.clear();
    flush();
    GatherInBox box(query, out);
    if (m_triggerGridDirty) rebuildTriggerGrid();
    const btVector3 blo = toBt(lo), bhi = toBt(hi);
    // The buckets of the box widened by the largest parked body's half size: they hold every parked
    // body and every standing trigger the box meets (and a few more, which the bounds then leave out).
    const btVector3 grow(m_parked.maxHalf(), 0.0f, m_parked.maxHalf());
    const bool few = ParkedBodies::spanOf(blo - grow, bhi + grow, out.cells);
    const int* buckets = out.cells.buckets;
    const int count = out.cells.count;
    if ((query.mask & m_staticSolidLayers) != 0) {
        m_broadphase->aabbTest(blo, bhi, box);
    } else {
        // Nothing standing still that the rays could hit but triggers: what moves in Bullet is a
        // short list, the standing triggers are in their grid.
        if (m_inBulletDirty) listInBullet();
        if (m_movingBoundsStale) copyMovingBounds();
        const auto consider = [&](const btCollisionObject* object) {
            const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            if (proxy && TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, blo, bhi) && box.ray.wants(proxyOf(object)))
                out.push_back(object);
        };
        for (const Moving& m : m_moving) {
            if ((query.hitTriggers || !m.trigger) && TestAabbAgainstAabb2(m.lo, m.hi, blo, bhi) && box.ray.wants(proxyOf(m.object)))
                out.push_back(m.object);
        }
        if (query.hitTriggers) {
            const size_t moving = out.size();
            visitStandingTriggers(few, buckets, count, [&](int k) {
                const auto& bounds = m_triggerBounds[static_cast<size_t>(k)];
                if (!TestAabbAgainstAabb2(bounds.first, bounds.second, blo, bhi)) return false;
                const btCollisionObject* object = m_triggerColliders[static_cast<size_t>(k)]->m_object.get();
                if (std::find(out.begin() + static_cast<std::ptrdiff_t>(moving), out.end(), object) == out.end()) consider(object);
                return false;
            });
        }
    }
    m_parked.forIn(blo, bhi, few, buckets, count, [&](const Parked& p) {
        if (ParkedBodies::wanted(box.ray, p.body, p.layers)) out.push_back(p.body->m_body.get());
    });
    return !out.empty();
}

void PhysicsWorld::raycastAllAmong(const Vec3& origin, const Vec3& direction, float maxDistance, const RayQuery& query,
                                   const RayCandidates& candidates, std::vector<RaycastHit>& hits) {
    hits.clear();
    const float len = glm::length(direction);
    if (len < 1e-6f || maxDistance <= 0.0f || candidates.empty()) return;
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction / len * maxDistance);
    LayerRay ray(from, to, query, &hits);
    for (const btCollisionObject* object : candidates) {
        // As the broadphase's own ray walk does: only an object whose bounds the ray crosses is tested.
        btVector3 lo, hi;
        if (const btBroadphaseProxy* proxy = object->getBroadphaseHandle()) {
            lo = proxy->m_aabbMin;
            hi = proxy->m_aabbMax;
        } else if (const PhysicsProxy* p = proxyOf(object); p && p->body && p->body->m_parkSlot >= 0) {
            const Parked& parked = m_parked.at(p->body->m_parkSlot);
            lo = parked.lo;
            hi = parked.hi;
            refreshParked(*p->body);
        } else {
            continue;
        }
        if (segmentCrossesBox(from, to, lo, hi)) rayAgainstObject(from, to, object, ray);
    }
    nearestFirst(hits, maxDistance);
}

void PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, const RayQuery& query,
                              std::vector<RaycastHit>& hits) {
    hits.clear();
    const float len = glm::length(direction);
    if (len < 1e-6f || maxDistance <= 0.0f) return;
    flush();
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction / len * maxDistance);
    LayerRay ray(from, to, query, &hits);
    m_world->rayTest(from, to, ray);
    rayAmongParked(from, to, ray);
    nearestFirst(hits, maxDistance);
}

} // namespace hh
