#include "platform/physics/physics_world.h"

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

// Solid contacts count as touching up to this gap: Bullet keeps resting bodies a hair apart or a hair
// inside each other, and its manifolds hold points well beyond touching distance.
constexpr float kTouchGap = 0.01f;

bool pairLess(const std::pair<std::uint64_t, std::uint64_t>& x, std::uint64_t a, std::uint64_t b) {
    return x.first < a || (x.first == a && x.second < b);
}

std::pair<std::uint64_t, std::uint64_t> orderedKey(std::uint64_t a, std::uint64_t b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

int depthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

btTransform singlePose(const Collider& c) {
    const Transform& t = c.transform();
    return toBt(t.transformPoint(c.center), t.rotation());
}

} // namespace

// Gives the engine a say between collision detection and the solver: contact points between
// colliders that must not touch (ignored pairs, layers that do not collide) inside one compound pair
// are dropped before they push anything.
class PhysicsWorld::FilteringWorld : public btDiscreteDynamicsWorld {
public:
    FilteringWorld(PhysicsWorld& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                   btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), m_owner(owner) {}
    void solveConstraints(btContactSolverInfo& info) override {
        m_owner.purgeFilteredContacts();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

private:
    PhysicsWorld& m_owner;
};

// Decides which pairs of collision objects Bullet looks at more closely.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& owner) : m_owner(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const PhysicsProxy* pa = proxyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
        const PhysicsProxy* pb = proxyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
        if (!pa || !pb) {
            return (a->m_collisionFilterGroup & b->m_collisionFilterMask) && (b->m_collisionFilterGroup & a->m_collisionFilterMask);
        }
        return m_owner.proxyPairAllowed(*pa, *pb);
    }

private:
    const PhysicsWorld& m_owner;
};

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

constexpr auto& bucketsOf = ParkedBodies::bucketsOf;
constexpr float kParkCell = ParkedBodies::kCell;
constexpr int kParkBuckets = ParkedBodies::kBuckets;
// Metres around a parked body's bounds within which a dynamic body or a trigger brings it back into
// Bullet, and (more, so that a body on the edge does not go in and out at every step) leaves it out.
constexpr float kComeInMargin = 2.0f;
constexpr float kStayOutMargin = 3.0f;
// Metres around a parked body within which the standing triggers are looked at to know how far it
// may go before it must look again.
constexpr float kStillLookout = 8.0f;

} // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : m_engine(engine) {
    // Bullet's pools hold 4096 contact manifolds and pair algorithms by default (4.4 MB, all touched at
    // start); the busiest levels use fewer than a hundred, and past the pool Bullet allocates each one.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    m_config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    // A moving body's bounds in the tree reach half its size ahead in the way it moves, so that the
    // tree is rebuilt around it every few steps rather than at every one (a town's traffic moves
    // hundreds of bodies); contacts come from the exact shapes, so none is found earlier or later.
    broadphase->m_prediction = 0.5f;
    m_broadphase = std::move(broadphase);
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_filter = std::make_unique<PairFilter>(*this);
    m_world = std::make_unique<FilteringWorld>(*this, m_dispatcher.get(), m_broadphase.get(), m_solver.get(), m_config.get());
    m_world->setGravity(btVector3(0, kGravity, 0));
    // Static colliders are placed by hand when they move; only moving objects need new bounds each step.
    m_world->setForceUpdateAllAabbs(false);
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    // Actions (vehicle wheels) run at the start of each step, before gravity and contacts are
    // integrated, rather than after as Bullet does: the springs then hold a resting body exactly
    // still, where Bullet's order leaves a step of gravity in its velocity and lets it creep.
    m_world->setInternalTickCallback(&PhysicsWorld::beforeTick, this, true);
    m_layerMatrix.fill(0xffffffffu);
}

void PhysicsWorld::beforeTick(btDynamicsWorld* world, float dt) {
    auto* self = static_cast<PhysicsWorld*>(world->getWorldUserInfo());
    for (const Action& a : self->m_actions) {
        // A sleeping body's wheels rest too: impulses given to it now would be released as a jolt
        // when it wakes.
        if (a.inWorld && a.body->m_body->isActive()) a.action->updateAction(world, dt);
    }
}

PhysicsWorld::~PhysicsWorld() {
    for (const Joint& j : m_joints) m_world->removeConstraint(j.joint);
    for (RigidBody* b : m_bodies) {
        if (b->m_inWorld && b->m_parkSlot < 0) m_world->removeRigidBody(b->m_body.get());
        b->m_parkSlot = -1;
        b->m_inWorld = false;
        b->m_world = nullptr;
    }
    for (Collider* c : m_singles) {
        m_world->removeRigidBody(c->m_object.get());
        c->m_world = nullptr;
        c->transform().setObserver(nullptr);
    }
}

void PhysicsWorld::watch(Collider& c) {
    Watched& w = m_watched[&c.transform()];
    w.colliders.push_back(&c);
    c.transform().setObserver(this);
}

void PhysicsWorld::unwatch(Collider& c) {
    auto it = m_watched.find(&c.transform());
    if (it == m_watched.end()) return;
    auto& list = it->second.colliders;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    if (!list.empty()) return;
    m_changed.erase(std::remove(m_changed.begin(), m_changed.end(), &c.transform()), m_changed.end());
    c.transform().setObserver(nullptr);
    m_watched.erase(it);
}

void PhysicsWorld::transformChanged(Transform& t) {
    auto it = m_watched.find(&t);
    if (it == m_watched.end() || it->second.queued) return;
    it->second.queued = true;
    m_changed.push_back(&t);
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return *m_world; }

Vec3 PhysicsWorld::gravity() const { return toVec3(m_world->getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) { m_world->setGravity(toBt(g)); }

// ---------------------------------------------------------------------------------------------------
// Filters

void PhysicsWorld::setLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return;
    const std::uint32_t a = 1u << layerA, b = 1u << layerB;
    if (collide) {
        m_layerMatrix[static_cast<size_t>(layerA)] |= b;
        m_layerMatrix[static_cast<size_t>(layerB)] |= a;
    } else {
        m_layerMatrix[static_cast<size_t>(layerA)] &= ~b;
        m_layerMatrix[static_cast<size_t>(layerB)] &= ~a;
    }
    // Pairs already found were judged by the old matrix.
    for (RigidBody* body : m_bodies) {
        if (!body->m_inWorld) continue;
        refreshFilters(*body->m_proxy.parts.front());
    }
    for (Collider* c : m_singles) refreshFilters(*c);
}

void PhysicsWorld::setLayerCollision(const std::string& layerA, const std::string& layerB, bool collide) {
    setLayerCollision(m_engine.layers().index(layerA), m_engine.layers().index(layerB), collide);
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return true;
    return (m_layerMatrix[static_cast<size_t>(layerA)] >> layerB) & 1u;
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    if (a.m_id == 0) a.m_id = nextId();
    if (b.m_id == 0) b.m_id = nextId();
    const auto key = orderedKey(a.m_id, b.m_id);
    if (ignore) m_ignored.insert(key);
    else m_ignored.erase(key);
    if (a.m_simulated) refreshFilters(a);
    if (b.m_simulated) refreshFilters(b);
}

bool PhysicsWorld::isIgnored(const Collider& a, const Collider& b) const {
    if (m_ignored.empty()) return false;
    return m_ignored.count(orderedKey(a.m_id, b.m_id)) > 0;
}

bool PhysicsWorld::pairAllowed(const Collider& a, const Collider& b) const {
    return layersCollide(a.m_layer, b.m_layer) && !isIgnored(a, b);
}

bool PhysicsWorld::proxyPairAllowed(const PhysicsProxy& p0, const PhysicsProxy& p1) const {
    if (p0.body && p0.body == p1.body) return false; // a trigger riding a body never meets the body itself
    if (p0.trigger && p1.trigger) return false;
    if (p0.trigger || p1.trigger) {
        if (!p0.body && !p1.body) return false;
    } else {
        const bool moving0 = p0.body && !p0.body->m_kinematic;
        const bool moving1 = p1.body && !p1.body->m_kinematic;
        if (!moving0 && !moving1) return false;
    }
    for (int i = 0; i < p0.colliderCount(); ++i) {
        for (int j = 0; j < p1.colliderCount(); ++j) {
            if (pairAllowed(*p0.colliderByOrder(i), *p1.colliderByOrder(j))) return true;
        }
    }
    return false;
}

void PhysicsWorld::updatePartFilter(PhysicsProxy& proxy) const {
    proxy.filterParts = false;
    if (proxy.parts.size() < 2) return;
    for (const Collider* p : proxy.parts) {
        if (p->m_layer != proxy.parts.front()->m_layer) proxy.filterParts = true;
        for (const auto& key : m_ignored) {
            if (key.first == p->m_id || key.second == p->m_id) proxy.filterParts = true;
        }
    }
}

// Re-judges the pairs of the collision object a collider is part of.
void PhysicsWorld::refreshFilters(Collider& c) {
    btCollisionObject* object = nullptr;
    if (c.m_object) {
        object = c.m_object.get();
    } else if (c.m_body && c.m_body->m_inWorld) {
        updatePartFilter(c.m_body->m_proxy);
        object = c.m_body->m_body.get();
    }
    if (!object || !object->getBroadphaseHandle()) return;
    m_world->refreshBroadphaseProxy(object);
    if (c.m_body && !c.m_body->m_kinematic) c.m_body->m_body->activate(true);
}

void PhysicsWorld::purgeFilteredContacts() {
    const int n = m_dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const PhysicsProxy* p0 = proxyOf(m->getBody0());
        const PhysicsProxy* p1 = proxyOf(m->getBody1());
        if (!p0 || !p1 || !(p0->filterParts || p1->filterParts)) continue;
        for (int k = m->getNumContacts() - 1; k >= 0; --k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            const Collider* c0 = p0->colliderAt(pt.m_index0);
            const Collider* c1 = p1->colliderAt(pt.m_index1);
            if (!c0 || !c1 || !pairAllowed(*c0, *c1)) m->removeContactPoint(k);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Building

void PhysicsWorld::queue(Collider& c) {
    if (c.m_queued) return;
    c.m_queued = true;
    m_queuedColliders.emplace_back(c);
}

void PhysicsWorld::queue(RigidBody& b) {
    if (b.m_queued) return;
    b.m_queued = true;
    m_queuedBodies.emplace_back(b);
}

void PhysicsWorld::flush() {
    if (m_flushing || (m_queuedBodies.empty() && m_queuedColliders.empty())) return;
    m_flushing = true;
    while (!m_queuedBodies.empty() || !m_queuedColliders.empty()) {
        std::vector<Ref<RigidBody>> bodies;
        bodies.swap(m_queuedBodies);
        for (const Ref<RigidBody>& r : bodies) {
            RigidBody* b = r.get();
            if (!b) continue;
            b->m_queued = false;
            if (!b->isActiveAndEnabled() || !b->m_body) continue;
            if (std::find(m_bodies.begin(), m_bodies.end(), b) == m_bodies.end()) {
                m_bodies.push_back(b);
                m_writeOrderDirty = true;
                m_inBulletDirty = true;
            }
            b->m_needsRebuild = true;
            // Colliders below it were static or waiting for it: they belong to it now.
            for (Collider* c : b->getComponentsInChildren<Collider>()) {
                if (c->m_simulated && c->m_body == c->attachedRigidBody()) continue;
                if (c->m_simulated) colliderLeaving(*c, true);
                queue(*c);
            }
        }
        std::vector<Ref<Collider>> colliders;
        colliders.swap(m_queuedColliders);
        for (const Ref<Collider>& r : colliders) {
            Collider* c = r.get();
            if (!c) continue;
            c->m_queued = false;
            if (!c->m_world || c->m_simulated || !c->isActiveAndEnabled()) continue;
            buildCollider(*c);
        }
    }
    for (RigidBody* b : m_bodies) {
        if (b->m_needsRebuild) rebuildBody(*b);
    }
    m_flushing = false;
}

void PhysicsWorld::recordChain(Collider& c) {
    c.m_chain.clear();
    const Transform* stop = c.m_body ? &c.m_body->transform() : nullptr;
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        c.m_chain.push_back(t);
        if (t == stop) break;
    }
}

bool PhysicsWorld::chainChanged(const Collider& c) const {
    const Transform* t = &c.transform();
    for (const Transform* expected : c.m_chain) {
        if (t != expected) return true;
        t = t->parent();
    }
    // A static collider's chain runs to the root; a part's ends at its body.
    return !c.m_body && t != nullptr;
}

void PhysicsWorld::buildCollider(Collider& c) {
    RigidBody* body = c.attachedRigidBody();
    // Colliders of a body that is switched off wait for it to come back.
    if (body && !body->isActiveAndEnabled()) return;
    c.m_shape.reset();
    c.m_shape = c.buildShape(c.transform().lossyScale());
    if (!c.m_shape) {
        m_engine.log().warnf("{} describes no shape (zero size or bad mesh) and is left out", c.describe());
        return;
    }
    c.m_layer = c.sceneObject().layerIndex();
    c.m_body = body;
    recordChain(c);
    if (body && !c.isTrigger) {
        if (!c.canMove()) {
            if (!c.m_warnedStatic) {
                m_engine.log().warnf("{} is a triangle mesh under a moving body and is left out", c.describe());
                c.m_warnedStatic = true;
            }
            c.m_shape.reset();
            c.m_body = nullptr;
            return;
        }
        body->m_proxy.parts.push_back(&c);
        body->m_needsRebuild = true;
        c.m_simulated = true;
        return;
    }
    placeSingle(c);
}

void PhysicsWorld::placeSingle(Collider& c) {
    c.m_proxy.single = &c;
    c.m_proxy.body = c.m_body;
    c.m_proxy.trigger = c.isTrigger;
    c.m_proxy.filterParts = false;
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.m_shape.get());
    c.m_object = std::make_unique<btRigidBody>(info);
    c.m_object->setUserPointer(&c.m_proxy);
    int flags = c.m_body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.m_object->setCollisionFlags(flags);
    const btTransform pose = singlePose(c);
    c.m_object->setWorldTransform(pose);
    c.m_object->setInterpolationWorldTransform(pose);
    m_world->addRigidBody(c.m_object.get());
    // A trigger riding a body moves every step and must keep looking for what it meets.
    if (c.m_body) c.m_object->forceActivationState(DISABLE_DEACTIVATION);
    c.m_poseVersion = c.transform().worldVersion();
    m_singles.push_back(&c);
    watch(c);
    c.m_simulated = true;
    if (!c.m_body) m_triggerGridDirty = true;
    m_inBulletDirty = true;
}

void PhysicsWorld::rebuildBody(RigidBody& b) {
    b.m_needsRebuild = false;
    if (b.m_inWorld) {
        if (b.m_parkSlot >= 0) forgetParked(b);
        else m_world->removeRigidBody(b.m_body.get());
        b.m_inWorld = false;
        m_writeOrderDirty = true;
        m_inBulletDirty = true;
    }
    btCompoundShape& compound = *b.m_compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    auto& parts = b.m_proxy.parts;
    std::sort(parts.begin(), parts.end(), [](const Collider* x, const Collider* y) { return x->m_id < y->m_id; });
    if (!b.isActiveAndEnabled() || parts.empty()) {
        setActionsInWorld(b, false);
        return;
    }
    const btTransform bodyPose = b.bodyPoseFromTransform();
    const btTransform toBody = bodyPose.inverse();
    for (Collider* p : parts) {
        compound.addChildShape(toBody * singlePose(*p), p->m_shape.get());
        p->m_poseVersion = p->transform().worldVersion();
        p->m_bodyVersion = b.transform().worldVersion();
    }
    compound.recalculateLocalAabb();
    b.m_body->setWorldTransform(bodyPose);
    b.m_body->setInterpolationWorldTransform(bodyPose);
    b.m_syncVersion = b.transform().worldVersion();
    b.m_parentSeen = b.transform().parent();
    updatePartFilter(b.m_proxy);
    insert(b);
    setActionsInWorld(b, true);
}

void PhysicsWorld::insert(RigidBody& b) {
    b.applyMassProperties();
    m_world->addRigidBody(b.m_body.get());
    b.m_inWorld = true;
    b.m_body->forceActivationState(b.m_kinematic || !b.allowSleep ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.m_body->activate(true);
    m_writeOrderDirty = true;
    m_inBulletDirty = true;
}

void PhysicsWorld::reinsert(RigidBody& b) {
    if (!b.m_inWorld) return;
    if (b.m_parkSlot >= 0) forgetParked(b);
    else m_world->removeRigidBody(b.m_body.get());
    b.m_inWorld = false;
    // The compound's children sit relative to the centre of mass.
    if (b.m_appliedCom != b.centerOfMass) rebuildBody(b);
    else insert(b);
}

// ---------------------------------------------------------------------------------------------------
// Leaving

void PhysicsWorld::colliderLeaving(Collider& c, bool silently) {
    // A queued collider that never got in is dropped from the queue lazily, at the flush. One taken
    // out silently may still be listed as touching: its contacts end now.
    RigidBody* body = c.m_body ? c.m_body : c.attachedRigidBody();
    if (!c.m_simulated) {
        if (!silently) endPairsOf(c, body);
        return;
    }
    if (c.m_object) {
        m_triggerGridDirty = true;
        m_inBulletDirty = true;
        m_world->removeRigidBody(c.m_object.get());
        c.m_object.reset();
        m_singles.erase(std::remove(m_singles.begin(), m_singles.end(), &c), m_singles.end());
        unwatch(c);
    } else if (body) {
        auto& parts = body->m_proxy.parts;
        parts.erase(std::remove(parts.begin(), parts.end(), &c), parts.end());
        rebuildBody(*body);
    }
    c.m_shape.reset();
    c.m_simulated = false;
    c.m_body = nullptr;
    if (!silently) endPairsOf(c, body);
}

void PhysicsWorld::colliderDestroyed(Collider& c) {
    colliderLeaving(c);
    for (auto it = m_ignored.begin(); it != m_ignored.end();) {
        if (it->first == c.m_id || it->second == c.m_id) it = m_ignored.erase(it);
        else ++it;
    }
}

void PhysicsWorld::endPairsOf(Collider& c, RigidBody* body) {
    std::vector<Pair> ended;
    for (auto it = m_pairs.begin(); it != m_pairs.end();) {
        if (it->ca == &c || it->cb == &c) {
            if (it->entered) ended.push_back(*it);
            it = m_pairs.erase(it);
        } else {
            ++it;
        }
    }
    for (const Pair& p : ended) {
        Collider& other = p.ca == &c ? *p.cb : *p.ca;
        // What rested on it must not hang in the air asleep.
        if (RigidBody* ob = other.m_body) ob->wakeUp();
        deliver(c, body, other, other.m_body, p.trigger, false, nullptr, p.ca == &c);
        deliver(other, other.m_body, c, body, p.trigger, false, nullptr, p.ca != &c);
    }
}

void PhysicsWorld::bodyLeaving(RigidBody& b) {
    auto it = std::find(m_bodies.begin(), m_bodies.end(), &b);
    if (it == m_bodies.end()) return;
    m_bodies.erase(it);
    m_writeOrderDirty = true;
    m_inBulletDirty = true;
    removeJointsOf(b);
    if (b.m_inWorld) {
        if (b.m_parkSlot >= 0) forgetParked(b);
        else m_world->removeRigidBody(b.m_body.get());
        b.m_inWorld = false;
    }
    setActionsInWorld(b, false);
    btCompoundShape& compound = *b.m_compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    // Its colliders and the triggers riding on it leave with it and wait for it to come back.
    std::vector<Collider*> leaving;
    leaving.swap(b.m_proxy.parts);
    for (Collider* c : leaving) {
        c->m_shape.reset();
        c->m_simulated = false;
        c->m_body = nullptr;
    }
    std::vector<Collider*> riders;
    for (Collider* c : m_singles) {
        if (c->m_body == &b) riders.push_back(c);
    }
    for (Collider* c : riders) {
        m_world->removeRigidBody(c->m_object.get());
        c->m_object.reset();
        c->m_shape.reset();
        c->m_simulated = false;
        c->m_body = nullptr;
        m_singles.erase(std::remove(m_singles.begin(), m_singles.end(), c), m_singles.end());
        unwatch(*c);
        leaving.push_back(c);
    }
    for (Collider* c : leaving) endPairsOf(*c, &b);
}

void PhysicsWorld::bodyDestroyed(RigidBody& b) {
    removeJointsOf(b);
    m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(),
                                   [&](const Action& a) {
                                       return a.body == &b;
                                   }),
                    m_actions.end());
    // Colliders that stay behind become static or join a body further up.
    for (Collider* c : b.sceneObject().getComponentsInChildren<Collider>()) {
        if (c->isActiveAndEnabled()) queue(*c);
    }
}

// ---------------------------------------------------------------------------------------------------
// Joints and actions

void PhysicsWorld::addJoint(btTypedConstraint& joint, bool disableCollisionsBetweenLinkedBodies) {
    if (hasJoint(joint)) return;
    for (const btRigidBody* rb : {&joint.getRigidBodyA(), &joint.getRigidBodyB()}) {
        if (const PhysicsProxy* p = proxyOf(rb); p && p->body && p->body->m_parkSlot >= 0) unpark(*p->body);
    }
    m_world->addConstraint(&joint, disableCollisionsBetweenLinkedBodies);
    m_joints.push_back({&joint, disableCollisionsBetweenLinkedBodies});
}

void PhysicsWorld::removeJoint(btTypedConstraint& joint) {
    auto it = std::find_if(m_joints.begin(), m_joints.end(), [&](const Joint& j) { return j.joint == &joint; });
    if (it == m_joints.end()) return;
    m_world->removeConstraint(&joint);
    m_joints.erase(it);
}

bool PhysicsWorld::hasJoint(const btTypedConstraint& joint) const {
    return std::any_of(m_joints.begin(), m_joints.end(), [&](const Joint& j) { return j.joint == &joint; });
}

void PhysicsWorld::removeJointsOf(RigidBody& b) {
    const btRigidBody* body = b.m_body.get();
    for (auto it = m_joints.begin(); it != m_joints.end();) {
        if (&it->joint->getRigidBodyA() == body || &it->joint->getRigidBodyB() == body) {
            m_world->removeConstraint(it->joint);
            it = m_joints.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsWorld::addAction(btActionInterface& action, RigidBody& body) {
    if (body.m_parkSlot >= 0) unpark(body);
    for (const Action& a : m_actions) {
        if (a.action == &action) return;
    }
    m_actions.push_back({&action, &body, body.m_inWorld});
}

void PhysicsWorld::removeAction(btActionInterface& action) {
    auto it = std::find_if(m_actions.begin(), m_actions.end(), [&](const Action& a) { return a.action == &action; });
    if (it == m_actions.end()) return;
    m_actions.erase(it);
}

void PhysicsWorld::setActionsInWorld(RigidBody& b, bool inWorld) {
    for (Action& a : m_actions) {
        if (a.body == &b) a.inWorld = inWorld;
    }
}

// ---------------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::fixedStep(float dt) {
    flush();
    m_lastDt = dt > 0.0f ? dt : m_lastDt;
    syncToBullet();
    flush(); // colliders found re-parented while syncing
    updateParking();
    m_world->stepSimulation(dt, 0);
    ++m_steps;
    m_movingBoundsStale = true;
    writeBack();
    gatherPairs();
    deliverChanges();
}

void PhysicsWorld::syncToBullet() {
    for (RigidBody* b : m_bodies) {
        if (!b->m_inWorld) continue;
        btRigidBody& body = *b->m_body;
        if (b->transform().parent() != b->m_parentSeen) {
            b->m_parentSeen = b->transform().parent();
            m_writeOrderDirty = true;
            m_inBulletDirty = true;
        }
        if (b->mass != b->m_appliedMass || b->centerOfMass != b->m_appliedCom || b->allowSleep != b->m_appliedSleep) {
            reinsert(*b);
        } else if (b->useGravity != b->m_appliedGravity || b->drag != b->m_appliedDrag ||
                   b->angularDrag != b->m_appliedAngularDrag) {
            b->applyMassProperties();
        }
        if (!b->m_inWorld) continue;

        // Parts: a new layer, a new parent, or a move relative to the body.
        const std::uint64_t bodyVersion = b->transform().worldVersion();
        bool refilter = false, reshaped = false;
        std::vector<Collider*> moved;
        auto& parts = b->m_proxy.parts;
        for (size_t i = 0; i < parts.size(); ++i) {
            Collider* p = parts[i];
            if (p->sceneObject().layerIndex() != p->m_layer) {
                p->m_layer = p->sceneObject().layerIndex();
                refilter = true;
            }
            const std::uint64_t v = p->transform().worldVersion();
            // Every move of the body (or above it) moves its parts by as many versions; anything
            // more means the part moved on its own.
            if (v - p->m_poseVersion != bodyVersion - p->m_bodyVersion) {
                if (chainChanged(*p)) {
                    moved.push_back(p);
                    continue;
                }
                const btTransform toBody = b->bodyPoseFromTransform().inverse();
                b->m_compound->updateChildTransform(static_cast<int>(i), toBody * singlePose(*p), false);
                reshaped = true;
            }
            p->m_poseVersion = v;
            p->m_bodyVersion = bodyVersion;
        }
        if (reshaped) b->m_compound->recalculateLocalAabb();
        if (refilter) {
            refreshFilters(*parts.front());
            if (b->m_parkSlot >= 0) {
                Parked& p = m_parked.at(b->m_parkSlot);
                p.layers = 0;
                for (const Collider* c : parts) p.layers |= Layers::bit(c->m_layer);
            }
        }
        for (Collider* p : moved) {
            colliderLeaving(*p, true);
            queue(*p);
        }
        if (!b->m_inWorld) continue;

        if (b->m_parkSlot >= 0) {
            // Out of Bullet: its pose, velocity and place in the grid are kept here.
            if (bodyVersion != b->m_syncVersion || reshaped) {
                m_parked.sync(*b, reshaped);
            } else {
                Parked& p = m_parked.at(b->m_parkSlot);
                if (p.lastPosition != p.position || p.lastBasis != p.basis) { // it stands: no velocity
                    p.lastPosition = p.position;
                    p.lastBasis = p.basis;
                    p.written = false;
                }
            }
            continue;
        } else if (bodyVersion != b->m_syncVersion) {
            // Moved by hand (or a kinematic body following its Transform).
            const btTransform pose = b->bodyPoseFromTransform();
            body.setWorldTransform(pose);
            if (!b->m_kinematic) {
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
            }
            // An awake body's bounds are brought up to date by the step itself.
            if (!body.isActive()) m_world->updateSingleAabb(&body);
            b->m_syncVersion = bodyVersion;
        } else if (reshaped) {
            m_world->updateSingleAabb(&body);
        }
        b->m_preStepVelocity = toVec3(body.getLinearVelocity());
        b->m_preStepAngular = toVec3(body.getAngularVelocity());
    }

    // Only the singles whose transform changed since the last step.
    std::vector<Collider*> moved;
    std::vector<Transform*> changed;
    changed.swap(m_changed);
    for (Transform* t : changed) {
        auto it = m_watched.find(t);
        if (it == m_watched.end()) continue;
        it->second.queued = false;
        const std::vector<Collider*> colliders = it->second.colliders;
        for (Collider* c : colliders) syncSingle(*c, moved);
    }
    for (Collider* c : moved) {
        colliderLeaving(*c, true);
        queue(*c);
    }
}

void PhysicsWorld::syncSingle(Collider& c, std::vector<Collider*>& moved) {
    if (c.sceneObject().layerIndex() != c.m_layer) {
        c.m_layer = c.sceneObject().layerIndex();
        refreshFilters(c);
        m_triggerGridDirty = true;
    }
    const std::uint64_t v = c.transform().worldVersion();
    if (v == c.m_poseVersion) return;
    if (chainChanged(c)) {
        moved.push_back(&c);
        return;
    }
    c.m_object->setWorldTransform(singlePose(c));
    m_world->updateSingleAabb(c.m_object.get());
    c.m_poseVersion = v;
    if (c.isTrigger && !c.m_body) m_triggerGridDirty = true;
}

void PhysicsWorld::writeBack() {
    if (m_writeOrderDirty) {
        m_writeOrderDirty = false;
        m_writeOrder.clear();
        for (RigidBody* b : m_bodies) {
            if (b->m_inWorld && !b->m_kinematic) m_writeOrder.push_back(b);
        }
        // Parents first: writing a parent moves its children's Transforms.
        std::stable_sort(m_writeOrder.begin(), m_writeOrder.end(), [](const RigidBody* x, const RigidBody* y) {
            return depthOf(x->transform()) < depthOf(y->transform());
        });
    }
    for (RigidBody* b : m_writeOrder) {
        const btRigidBody& body = *b->m_body;
        if (!body.isActive()) continue;
        const btTransform& t = body.getWorldTransform();
        const Quat r = toQuat(t.getRotation());
        b->transform().setPositionAndRotation(toVec3(t.getOrigin()) - r * b->m_appliedCom, r);
        b->m_syncVersion = b->transform().worldVersion();
    }
}

void PhysicsWorld::gatherPairs() {
    std::vector<ContactEntry>& entries = m_entries;
    entries.clear();
    const int n = m_dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const PhysicsProxy* p0 = proxyOf(m->getBody0());
        const PhysicsProxy* p1 = proxyOf(m->getBody1());
        if (!p0 || !p1) continue;
        const bool trigger = p0->trigger || p1->trigger;
        const float gap = trigger ? 0.0f : kTouchGap;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() >= gap) continue;
            Collider* c0 = p0->colliderAt(pt.m_index0);
            Collider* c1 = p1->colliderAt(pt.m_index1);
            if (!c0 || !c1 || !c0->m_simulated || !c1->m_simulated) continue;
            const bool swap = c1->m_id < c0->m_id;
            ContactEntry e{swap ? c1->m_id : c0->m_id, swap ? c0->m_id : c1->m_id, swap ? c1 : c0, swap ? c0 : c1, trigger, {}};
            // Bullet's normal points from body 1 to body 0; ours from cb to ca.
            const Vec3 n01 = toVec3(pt.m_normalWorldOnB);
            e.point.normal = swap ? -n01 : n01;
            e.point.point = toVec3((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            e.point.separation = pt.getDistance();
            entries.push_back(e);
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ContactEntry& x, const ContactEntry& y) { return x.a < y.a || (x.a == y.a && x.b < y.b); });
    m_next.clear();
    m_contacts.clear();
    for (const ContactEntry& e : entries) {
        if (m_next.empty() || m_next.back().a != e.a || m_next.back().b != e.b) {
            Pair p;
            p.a = e.a;
            p.b = e.b;
            p.ca = e.ca;
            p.cb = e.cb;
            p.trigger = e.trigger;
            p.firstContact = static_cast<int>(m_contacts.size());
            m_next.push_back(p);
        }
        m_contacts.push_back(e.point);
        ++m_next.back().contactCount;
    }
}

void PhysicsWorld::deliverChanges() {
    // Merge the pairs of the last step with this step's: gone ones end, new ones begin.
    m_ended.clear();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> begun;
    size_t i = 0, j = 0;
    while (i < m_pairs.size() || j < m_next.size()) {
        if (j == m_next.size() || (i < m_pairs.size() && pairLess({m_pairs[i].a, m_pairs[i].b}, m_next[j].a, m_next[j].b))) {
            if (m_pairs[i].entered) m_ended.push_back(m_pairs[i]);
            ++i;
        } else if (i == m_pairs.size() || pairLess({m_next[j].a, m_next[j].b}, m_pairs[i].a, m_pairs[i].b)) {
            begun.emplace_back(m_next[j].a, m_next[j].b);
            ++j;
        } else {
            m_next[j].entered = m_pairs[i].entered;
            if (!m_next[j].entered) begun.emplace_back(m_next[j].a, m_next[j].b);
            ++i;
            ++j;
        }
    }
    m_pairs.swap(m_next);

    for (const Pair& p : m_ended) {
        if (!p.ca->isAlive() || !p.cb->isAlive()) continue;
        deliver(*p.ca, p.ca->m_body, *p.cb, p.cb->m_body, p.trigger, false, nullptr, true);
        deliver(*p.cb, p.cb->m_body, *p.ca, p.ca->m_body, p.trigger, false, nullptr, false);
    }
    for (const auto& key : begun) {
        // Look the pair up again: a handler may have switched one of the two colliders off.
        auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), key,
                                   [](const Pair& p, const std::pair<std::uint64_t, std::uint64_t>& k) {
                                       return pairLess({p.a, p.b}, k.first, k.second);
                                   });
        if (it == m_pairs.end() || it->a != key.first || it->b != key.second || it->entered) continue;
        it->entered = true;
        Pair p = *it;
        auto velocityAt = [](const Collider& c, const Vec3& point) {
            const RigidBody* b = c.m_body;
            if (!b) return Vec3(0.0f);
            return b->m_preStepVelocity + glm::cross(b->m_preStepAngular, point - b->worldCenterOfMass());
        };
        const Vec3 at = m_contacts[static_cast<size_t>(p.firstContact)].point;
        p.relativeVelocity = velocityAt(*p.ca, at) - velocityAt(*p.cb, at);
        deliver(*p.ca, p.ca->m_body, *p.cb, p.cb->m_body, p.trigger, true, &p, true);
        deliver(*p.cb, p.cb->m_body, *p.ca, p.ca->m_body, p.trigger, true, &p, false);
    }
}

void PhysicsWorld::deliver(Collider& self, RigidBody* selfBody, Collider& other, RigidBody* otherBody, bool trigger,
                           bool begin, const Pair* pair, bool selfIsA) {
    if (!self.isAlive() || !other.isAlive()) return;
    std::vector<Component*> targets;
    for (const auto& comp : self.sceneObject().components()) targets.push_back(comp.get());
    if (selfBody && selfBody->isAlive() && &selfBody->sceneObject() != &self.sceneObject()) {
        for (const auto& comp : selfBody->sceneObject().components()) targets.push_back(comp.get());
    }
    Collision collision;
    if (!trigger) {
        collision.collider = &other;
        collision.gameObject = &other.sceneObject();
        collision.rigidbody = otherBody && otherBody->isAlive() ? otherBody : nullptr;
        collision.thisCollider = &self;
        if (pair) {
            const float sign = selfIsA ? 1.0f : -1.0f;
            for (int k = 0; k < pair->contactCount; ++k) {
                ContactPoint cp = m_contacts[static_cast<size_t>(pair->firstContact + k)];
                cp.normal *= sign;
                collision.contacts.push_back(cp);
            }
            collision.relativeVelocity = pair->relativeVelocity * sign;
        }
    }
    for (Component* comp : targets) {
        if (!self.isAlive() || !other.isAlive()) return;
        if (!comp->isAlive() || !comp->isActiveAndEnabled()) continue;
        if (trigger) {
            if (begin) comp->onTriggerEnter(other);
            else comp->onTriggerExit(other);
        } else {
            if (begin) comp->onCollisionEnter(collision);
            else comp->onCollisionExit(collision);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Kinematic bodies kept out of Bullet's step

bool PhysicsWorld::isParked(const RigidBody& b) const { return b.m_parkSlot >= 0; }

template <class Ray> void PhysicsWorld::rayAmongParked(const btVector3& from, const btVector3& to, Ray& ray) const {
    m_parked.rayAmong(from, to, ray, m_lastDt, [&](const RigidBody& body) { rayAgainstObject(from, to, body.m_body.get(), ray); });
}

void PhysicsWorld::park(RigidBody& b) {
    m_parked.park(b);
    m_world->removeRigidBody(b.m_body.get());
    m_inBulletDirty = true;
}

void PhysicsWorld::forgetParked(RigidBody& b) {
    if (b.m_parkSlot < 0) return;
    m_parked.forget(b);
    m_inBulletDirty = true;
}

void PhysicsWorld::unpark(RigidBody& b) {
    if (b.m_parkSlot < 0) return;
    refreshParked(b);
    forgetParked(b);
    // Its interpolation pose is the last step's: Bullet's first velocity for it is the true one.
    m_world->addRigidBody(b.m_body.get());
    b.m_body->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsWorld::refreshParked(const RigidBody& b) const { m_parked.refresh(b.m_parkSlot, m_lastDt); }

void PhysicsWorld::rebuildTriggerGrid() {
    m_triggerGridDirty = false;
    ++m_triggerGrid;
    m_triggerBounds.clear();
    m_triggerColliders.clear();
    m_wideTriggers.clear();
    m_staticSolidLayers = 0;
    std::vector<std::pair<int, int>> filed; // (bucket, trigger)
    for (Collider* c : m_singles) {
        if (c->m_body || !c->m_object) continue;
        if (!c->isTrigger) {
            m_staticSolidLayers |= Layers::bit(c->m_layer);
            continue;
        }
        btVector3 lo, hi;
        c->m_object->getCollisionShape()->getAabb(c->m_object->getWorldTransform(), lo, hi);
        const int k = static_cast<int>(m_triggerBounds.size());
        m_triggerBounds.emplace_back(lo, hi);
        m_triggerColliders.push_back(c);
        int buckets[16];
        int count = 0;
        if (!bucketsOf(lo, hi, buckets, count)) {
            m_wideTriggers.push_back(k);
            continue;
        }
        for (int i = 0; i < count; ++i) filed.emplace_back(buckets[i], k);
    }
    // One flat list, bucket by bucket: a look at an empty bucket touches two numbers.
    std::sort(filed.begin(), filed.end());
    m_triggerStart.assign(kParkBuckets + 1, 0);
    m_triggerBucketBits.assign(kParkBuckets / 64, 0);
    m_triggerIndex.clear();
    for (const auto& [bucket, k] : filed) {
        ++m_triggerStart[static_cast<size_t>(bucket) + 1];
        m_triggerBucketBits[static_cast<size_t>(bucket) / 64] |= std::uint64_t(1) << (bucket % 64);
        m_triggerIndex.push_back(k);
    }
    for (size_t i = 1; i < m_triggerStart.size(); ++i) m_triggerStart[i] += m_triggerStart[i - 1];
    m_hotStillReach = -1.0f; // marked again at the next step
}

void PhysicsWorld::markHot(std::vector<std::uint64_t>& bits, const btVector3& lo, const btVector3& hi, float reach) const {
    const btVector3 grow(reach, 0.0f, reach);
    int buckets[16];
    int count = 0;
    if (!bucketsOf(lo - grow, hi + grow, buckets, count)) {
        std::fill(bits.begin(), bits.end(), ~std::uint64_t(0));
        return;
    }
    for (int i = 0; i < count; ++i) bits[static_cast<size_t>(buckets[i]) / 64] |= std::uint64_t(1) << (buckets[i] % 64);
}

void PhysicsWorld::listInBullet() {
    m_inBulletDirty = false;
    m_moving.clear();
    for (const RigidBody* b : m_bodies) {
        if (b->m_inWorld && b->m_parkSlot < 0) m_moving.push_back({b->m_body.get(), {}, {}, false, b});
    }
    for (const Collider* c : m_singles) {
        if (c->m_body && c->m_object) m_moving.push_back({c->m_object.get(), {}, {}, true, c->m_body});
    }
    copyMovingBounds();
}

void PhysicsWorld::copyMovingBounds() {
    m_movingBoundsStale = false;
    for (Moving& m : m_moving) {
        if (const btBroadphaseProxy* proxy = m.object->getBroadphaseHandle()) {
            m.lo = proxy->m_aabbMin;
            m.hi = proxy->m_aabbMax;
        } else { // not in the broadphase: never met
            m.lo = btVector3(1, 1, 1) * BT_LARGE_FLOAT;
            m.hi = -m.lo;
        }
    }
}

bool PhysicsWorld::nearSomethingToTouch(const btVector3& lo, const btVector3& hi, const RigidBody& self) const {
    return nearMovingToucher(lo, hi, self) || nearStandingTrigger(lo, hi);
}

bool PhysicsWorld::nearMovingToucher(const btVector3& lo, const btVector3& hi, const RigidBody& self) const {
    for (size_t i = 0; i < m_movingToucher.size(); ++i) {
        if (m_movingToucherBody[i] != &self && TestAabbAgainstAabb2(lo, hi, m_movingToucher[i].first, m_movingToucher[i].second))
            return true;
    }
    return false;
}

bool PhysicsWorld::nearStandingTrigger(Parked& p, float margin) const {
    const btVector3 mid = (p.lo + p.hi) * 0.5f;
    if (p.stillGrid == m_triggerGrid && p.stillClear > 0.0f && glm::length(toVec3(mid) - p.stillFrom) < p.stillClear) return false;
    const btVector3 m(margin, margin, margin);
    if (nearStandingTrigger(p.lo - m, p.hi + m)) {
        p.stillClear = 0.0f;
        return true;
    }
    // How far the middle may go before the body, however turned, could come within the margin of
    // one: the least of each nearby trigger's greatest gap along an axis to a cube about the body's
    // ball (a move shorter than that gap keeps them apart along that axis).
    const float r = p.radius + margin;
    const btVector3 lo = mid - btVector3(r, r, r), hi = mid + btVector3(r, r, r);
    float clear = kStillLookout;
    const auto gapTo = [&](int k) {
        const auto& [tlo, thi] = m_triggerBounds[static_cast<size_t>(k)];
        const float gap = std::max({tlo.x() - hi.x(), lo.x() - thi.x(), tlo.y() - hi.y(), lo.y() - thi.y(), tlo.z() - hi.z(),
                                    lo.z() - thi.z()});
        clear = std::min(clear, gap);
    };
    for (int k : m_wideTriggers) gapTo(k);
    // A trigger filed in none of the cells about the cube widened by the lookout is at least that far.
    const btVector3 look(kStillLookout, kStillLookout, kStillLookout);
    int buckets[16];
    int count = 0;
    if (!bucketsOf(lo - look, hi + look, buckets, count)) {
        for (int k = 0; k < static_cast<int>(m_triggerBounds.size()); ++k) gapTo(k);
    } else {
        for (int i = 0; i < count; ++i) {
            const auto bucket = static_cast<size_t>(buckets[i]);
            for (int j = m_triggerStart[bucket]; j < m_triggerStart[bucket + 1]; ++j) gapTo(m_triggerIndex[static_cast<size_t>(j)]);
        }
    }
    p.stillFrom = toVec3(mid);
    p.stillClear = clear;
    p.stillGrid = m_triggerGrid;
    return false;
}

bool PhysicsWorld::nearStandingTrigger(const btVector3& lo, const btVector3& hi) const {
    for (int k : m_wideTriggers) {
        const auto& t = m_triggerBounds[static_cast<size_t>(k)];
        if (TestAabbAgainstAabb2(lo, hi, t.first, t.second)) return true;
    }
    if (m_triggerBounds.empty()) return false;
    int buckets[16];
    int count = 0;
    if (!bucketsOf(lo, hi, buckets, count)) return true;
    for (int i = 0; i < count; ++i) {
        const auto bucket = static_cast<size_t>(buckets[i]);
        for (int j = m_triggerStart[bucket]; j < m_triggerStart[bucket + 1]; ++j) {
            const auto& t = m_triggerBounds[static_cast<size_t>(m_triggerIndex[static_cast<size_t>(j)])];
            if (TestAabbAgainstAabb2(lo, hi, t.first, t.second)) return true;
        }
    }
    return false;
}

bool PhysicsWorld::parkable(const RigidBody& b) const {
    if (!b.m_kinematic || !b.m_inWorld || b.m_parkSlot >= 0 || b.m_proxy.parts.empty()) return false;
    if (b.m_body->getNumConstraintRefs() > 0) return false;
    for (const Action& a : m_actions) {
        if (a.body == &b) return false;
    }
    // A trigger riding on it stays with it in Bullet.
    if (std::find(m_movingToucherBody.begin(), m_movingToucherBody.end(), &b) != m_movingToucherBody.end()) return false;
    return true;
}

void PhysicsWorld::updateParking() {
    // Nothing to keep out (or bring back) without kinematic bodies.
    if (std::none_of(m_bodies.begin(), m_bodies.end(), [](const RigidBody* b) { return b->m_kinematic && b->m_inWorld; })) return;
    if (m_triggerGridDirty) rebuildTriggerGrid();
    // What could touch a kinematic body this step: dynamic bodies (reaching as far as they move in a
    // step) and triggers riding on bodies.
    m_movingToucher.clear();
    m_movingToucherBody.clear();
    for (const RigidBody* b : m_bodies) {
        if (!b->m_inWorld || b->m_kinematic) continue;
        btVector3 lo, hi;
        b->m_body->getCollisionShape()->getAabb(b->m_body->getWorldTransform(), lo, hi);
        const btVector3 v = b->m_body->getLinearVelocity() * m_lastDt;
        m_movingToucher.emplace_back(lo - v.absolute(), hi + v.absolute());
        m_movingToucherBody.push_back(b);
    }
    if (m_inBulletDirty) listInBullet();
    for (const Moving& m : m_moving) {
        if (!m.trigger) continue;
        btVector3 lo, hi;
        m.object->getCollisionShape()->getAabb(m.object->getWorldTransform(), lo, hi);
        m_movingToucher.emplace_back(lo, hi);
        m_movingToucherBody.push_back(m.body);
    }
    const btVector3 in(kComeInMargin, kComeInMargin, kComeInMargin), out(kStayOutMargin, kStayOutMargin, kStayOutMargin);
    // The buckets a body's middle must be in to come within reach of a trigger or a moving body.
    const float reach = kStayOutMargin + m_kinematicHalf;
    if (m_hotStillReach < reach) {
        m_hotStillReach = reach;
        m_hotStill.assign(kParkBuckets / 64, 0);
        for (const auto& [lo, hi] : m_triggerBounds) markHot(m_hotStill, lo, hi, reach);
    }
    m_hot = m_hotStill;
    for (const auto& [lo, hi] : m_movingToucher) markHot(m_hot, lo, hi, reach);
    const auto hot = [this](int bucket) { return (m_hot[static_cast<size_t>(bucket) / 64] >> (bucket % 64)) & 1u; };
    for (RigidBody* b : m_bodies) {
        if (!b->m_kinematic || !b->m_inWorld) continue;
        if (b->m_parkSlot >= 0) {
            Parked& p = m_parked.at(b->m_parkSlot);
            if (hot(p.bucket) && (nearMovingToucher(p.lo - in, p.hi + in, *b) || nearStandingTrigger(p, kComeInMargin))) unpark(*b);
            continue;
        }
        btVector3 lo, hi;
        b->m_body->getCollisionShape()->getAabb(b->m_body->getWorldTransform(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        if (half.x() > kParkCell * 0.5f || half.z() > kParkCell * 0.5f) continue;
        // A body larger than any before is judged without the buckets (they are marked for it next step).
        const bool larger = half.x() > m_kinematicHalf || half.z() > m_kinematicHalf;
        m_kinematicHalf = std::max({m_kinematicHalf, half.x(), half.z()});
        const btVector3 mid = (lo + hi) * 0.5f;
        if ((larger || hot(ParkedBodies::bucketOf(mid.x(), mid.z()))) && nearSomethingToTouch(lo - out, hi + out, *b)) continue;
        if (!parkable(*b)) continue;
        // Nothing it touched may still be listed as touching.
        const bool touching = std::any_of(m_pairs.begin(), m_pairs.end(), [b](const Pair& pair) {
            return pair.ca->m_body == b || pair.cb->m_body == b;
        });
        if (!touching) park(*b);
    }
}

// ---------------------------------------------------------------------------------------------------
// Ray casts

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
            const auto still = [&](int k) {
                const auto& bounds = m_triggerBounds[static_cast<size_t>(k)];
                if (!TestAabbAgainstAabb2(bounds.first, bounds.second, blo, bhi)) return;
                const btCollisionObject* object = m_triggerColliders[static_cast<size_t>(k)]->m_object.get();
                if (std::find(out.begin() + static_cast<std::ptrdiff_t>(moving), out.end(), object) == out.end()) consider(object);
            };
            for (int k : m_wideTriggers) still(k);
            if (!few) {
                for (int k = 0; k < static_cast<int>(m_triggerColliders.size()); ++k) still(k);
            } else {
                for (int i = 0; i < count; ++i) {
                    const auto bucket = static_cast<size_t>(buckets[i]);
                    if (!((m_triggerBucketBits[bucket / 64] >> (bucket % 64)) & 1u)) continue;
                    for (int j = m_triggerStart[bucket]; j < m_triggerStart[bucket + 1]; ++j) still(m_triggerIndex[static_cast<size_t>(j)]);
                }
            }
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
