/*
 * Keeps a Bullet world in agreement with the scene's colliders and bodies and reports their
 * contacts to components. Colliders and bodies wait in queues until a flush gives them shapes:
 * solid colliders under a body become children of its compound, while triggers and static
 * colliders get a collision object of their own. A fixed step flushes, copies changed settings and
 * Transforms into Bullet, steps, writes awake bodies back, and compares the touching pairs with
 * those of the step before to send enter and exit calls. A parked body counts as in the world here
 * although Bullet does not hold it, so code that takes bodies out tests m_parkSlot first.
 */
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

// Solid contacts count as touching up to this gap: Bullet keeps resting bodies a hair apart or a hair
// inside each other, and its manifolds hold points well beyond touching distance.
constexpr float kTouchGap = 0.01f;

// Compares the first id and lets the second decide ties: (3, 9) comes before (4, 1), and (4, 1)
// before (4, 6). It must agree with the sort in gatherPairs, because deliverChanges merges and
// searches lists in that order.
bool pairLess(const std::pair<std::uint64_t, std::uint64_t>& x, std::uint64_t a, std::uint64_t b) {
    return x.first < a || (x.first == a && x.second < b);
}

// Gives both orders of two ids the same key: (7, 3) and (3, 7) both become (3, 7). Inserting into
// m_ignored and looking up in it both go through here, so neither side cares which collider was
// named first.
std::pair<std::uint64_t, std::uint64_t> orderedKey(std::uint64_t a, std::uint64_t b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Counts the parents above a Transform, 0 for a root, so that writeBack can sort bodies with
// parents ahead of their children.
int depthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

// Carries position and rotation but no scale, since a btTransform here is a rigid pose; the scale
// is already in the shape, which buildCollider builds from lossyScale.
btTransform singlePose(const Collider& c) {
    const Transform& t = c.transform();
    return toBt(t.transformPoint(c.center), t.rotation());
}

} // namespace

// Decides which pairs of collision objects Bullet looks at more closely.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& owner) : m_owner(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const PhysicsProxy* pa = proxyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
        const PhysicsProxy* pb = proxyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
        // An object without a proxy is unknown to the layer rules, so it falls back on Bullet's
        // usual test, in which each side's mask has to admit the other's group.
        if (!pa || !pb) {
            return (a->m_collisionFilterGroup & b->m_collisionFilterMask) && (b->m_collisionFilterGroup & a->m_collisionFilterMask);
        }
        return m_owner.proxyPairAllowed(*pa, *pb);
    }

private:
    const PhysicsWorld& m_owner;
};

PhysicsWorld::PhysicsWorld(Engine& engine) : m_engine(engine) {
    // Bullet's pools hold 4096 contact manifolds and pair algorithms by default (4.4 MB, all touched at
    // start); the busiest levels use fewer than a hundred, and past the pool Bullet allocates each one.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    // The world takes plain pointers to the configuration, dispatcher, broadphase, solver and
    // filter, which stay owned by this object. They have to be created before it and live as long
    // as it uses them.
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
    // All bits set: each layer meets each other layer until setLayerCollision clears a bit.
    m_layerMatrix.fill(0xffffffffu);
}

// Bullet calls this with the object given to setInternalTickCallback as the world's user info. The
// actions are kept in m_actions and run from here, and updateAction must not add or remove
// actions, as that would upset the loop over the list.
void PhysicsWorld::beforeTick(btDynamicsWorld* world, float dt) {
    auto* self = static_cast<PhysicsWorld*>(world->getWorldUserInfo());
    for (const Action& a : self->m_actions) {
        // A sleeping body's wheels rest too: impulses given to it now would be released as a jolt
        // when it wakes.
        if (a.inWorld && a.body->m_body->isActive()) a.action->updateAction(world, dt);
    }
}

PhysicsWorld::~PhysicsWorld() {
    // Constraints refer to their bodies, so they go first. The components may outlive this world,
    // which is why their links to it are cleared below, along with the observer pointers on the
    // Transforms.
    for (const Joint& j : m_joints) m_world->removeConstraint(j.joint);
    for (RigidBody* b : m_bodies) {
        // A parked body is marked as in the world but Bullet does not hold it, so there is nothing
        // to remove from Bullet.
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
    // Several colliders can sit on one Transform, which has a single observer, so they share one
    // entry. Setting the observer again for the second collider changes nothing.
    Watched& w = m_watched[&c.transform()];
    w.colliders.push_back(&c);
    c.transform().setObserver(this);
}

void PhysicsWorld::unwatch(Collider& c) {
    auto it = m_watched.find(&c.transform());
    if (it == m_watched.end()) return;
    auto& list = it->second.colliders;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    // The observer has to stay while another collider on the same Transform still needs it. With
    // the last one gone, the Transform also leaves m_changed, so that no pointer to it is kept
    // here after it stops being watched.
    if (!list.empty()) return;
    m_changed.erase(std::remove(m_changed.begin(), m_changed.end(), &c.transform()), m_changed.end());
    c.transform().setObserver(nullptr);
    m_watched.erase(it);
}

void PhysicsWorld::transformChanged(Transform& t) {
    auto it = m_watched.find(&t);
    // Only notes the change; the work is left to syncToBullet, which clears the flag. A Transform
    // moved ten times between two steps is therefore listed once.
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
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such layers
    // are turned away before the masks are made.
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return;
    // The matrix is kept symmetric, so layersCollide can read one row. For layers 3 and 8, bit 8
    // changes in row 3 and bit 3 in row 8.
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
        // A body is put in the world only when it has parts, so front() is valid. One part is
        // enough, because refreshFilters re-judges the whole collision object it belongs to.
        refreshFilters(*body->m_proxy.parts.front());
    }
    for (Collider* c : m_singles) refreshFilters(*c);
}

void PhysicsWorld::setLayerCollision(const std::string& layerA, const std::string& layerB, bool collide) {
    setLayerCollision(m_engine.layers().index(layerA), m_engine.layers().index(layerB), collide);
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
    // A layer outside the matrix has no row, and counts as colliding with everything.
    if (layerA < 0 || layerA >= 32 || layerB < 0 || layerB >= 32) return true;
    return (m_layerMatrix[static_cast<size_t>(layerA)] >> layerB) & 1u;
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    // An id of 0 means none was given yet. Ids must exist before the key is made, or different
    // colliders without one would share the key (0, 0).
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

// Judges two whole collision objects. Two triggers never pair, a trigger needs a body on at least
// one side, and two solids need at least one body that is not kinematic, since otherwise nothing
// could be pushed. After that one allowed pair of colliders is enough: if a compound has parts on
// layers 2 and 5 and only 5 meets the other object's layer, the objects pair, and
// purgeFilteredContacts takes out the contacts of the part on layer 2.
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

// Works out whether the verdict on the whole body can be wrong for one of its parts: when the
// parts differ in layer, or when one of them has an ignored pair. With fewer than two parts the
// whole and the part are the same, and the flag stays off. It has to be worked out again when
// parts, layers or ignored pairs change.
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
    // A static collider or a trigger has its own collision object, while a solid part shares the
    // one of its body, whose part flag may have changed along with the layer or the ignored pair.
    btCollisionObject* object = nullptr;
    if (c.m_object) {
        object = c.m_object.get();
    } else if (c.m_body && c.m_body->m_inWorld) {
        updatePartFilter(c.m_body->m_proxy);
        object = c.m_body->m_body.get();
    }
    // An object that Bullet's world does not hold, such as a parked body's, has no broadphase
    // handle and so no pairs to judge again.
    if (!object || !object->getBroadphaseHandle()) return;
    m_world->refreshBroadphaseProxy(object);
    // A sleeping body would go on resting on something it no longer collides with, so it is woken
    // to respond to the new verdict.
    if (c.m_body && !c.m_body->m_kinematic) c.m_body->m_body->activate(true);
}

void PhysicsWorld::purgeFilteredContacts() {
    const int n = m_dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const PhysicsProxy* p0 = proxyOf(m->getBody0());
        const PhysicsProxy* p1 = proxyOf(m->getBody1());
        if (!p0 || !p1 || !(p0->filterParts || p1->filterParts)) continue;
        // Removing a point moves the last one into its place. Going from the back, the point moved
        // in has already been checked; going forward, it would be skipped.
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
    // The flag keeps a collider from being listed twice. flush clears it before it decides whether
    // to build, so a collider passed over there can be queued again later.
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
    // Building can lead back here, and m_flushing makes that inner call return at once; whatever
    // it queued is picked up by the loop below. The lists are swapped out before they are walked,
    // because handling a body queues its colliders, and growing a list under its own loop would
    // invalidate the iterators.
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
                // A collider already simulated under the right body is left alone. One that was
                // static, or belonged to another body, is taken out and built again. It goes
                // silently, without exit calls, since it is due back in this same flush and a
                // touch that lasts should not appear broken.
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
    // Rebuilding waits until both queues are empty, so a body that gained ten parts through the
    // queue gets its compound filled once rather than ten times.
    for (RigidBody* b : m_bodies) {
        if (b->m_needsRebuild) rebuildBody(*b);
    }
    m_flushing = false;
}

// Remembers the Transforms from the collider up to its body, that one included, or up to the root
// when it has no body. chainChanged compares this list with the present parents to tell
// re-parenting from plain movement, so m_body must be set before this is called.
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
    // Each recorded Transform is non-null, so once t matches it, following t to its parent is
    // sound. For a chain of wheel, axle, car, putting the wheel directly under the car gives car
    // where axle is expected, and the chain counts as changed.
    for (const Transform* expected : c.m_chain) {
        if (t != expected) return true;
        t = t->parent();
    }
    // A static collider's chain runs to the root; a part's ends at its body.
    return !c.m_body && t != nullptr;
}

// Ends in one of three ways. A solid collider under a body joins that body's parts and waits for
// rebuildBody; a static collider or a trigger gets its own object from placeSingle; anything else
// is left out with m_simulated still false, and stays out until it is queued again.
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
    // Bullet's object points at this proxy through its user pointer, and the filter, the rays and
    // the contact code all get back to the collider that way. The proxy therefore has to stay in
    // place as long as the object does.
    c.m_proxy.single = &c;
    c.m_proxy.body = c.m_body;
    c.m_proxy.trigger = c.isTrigger;
    c.m_proxy.filterParts = false;
    // Zero mass makes an object that forces do not move, and without a motion state Bullet learns
    // of a new pose only when syncSingle sets it.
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
        // Parked bodies are held by the parking grid and the others by Bullet, so each is taken
        // out of the place that holds it.
        if (b.m_parkSlot >= 0) forgetParked(b);
        else m_world->removeRigidBody(b.m_body.get());
        b.m_inWorld = false;
        m_writeOrderDirty = true;
        m_inBulletDirty = true;
    }
    btCompoundShape& compound = *b.m_compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    auto& parts = b.m_proxy.parts;
    // A part's index in this list is also its child index in the compound: contacts and rays
    // report that index, and syncToBullet moves children by it. The shapes are added below in the
    // same order, and sorting by id makes that order independent of the order in which the
    // colliders were queued.
    std::sort(parts.begin(), parts.end(), [](const Collider* x, const Collider* y) { return x->m_id < y->m_id; });
    // A body with nothing to collide with stays out of the world but remains in m_bodies, and is
    // rebuilt when it gains a part. Its actions are switched off meanwhile.
    if (!b.isActiveAndEnabled() || parts.empty()) {
        setActionsInWorld(b, false);
        return;
    }
    const btTransform bodyPose = b.bodyPoseFromTransform();
    const btTransform toBody = bodyPose.inverse();
    for (Collider* p : parts) {
        // The inverse body pose turns a part's world pose into one relative to the body. Without
        // rotation, a body pose at (10, 0, 0) and a part at (12, 1, 0) give a child at (2, 1, 0).
        compound.addChildShape(toBody * singlePose(*p), p->m_shape.get());
        p->m_poseVersion = p->transform().worldVersion();
        p->m_bodyVersion = b.transform().worldVersion();
    }
    compound.recalculateLocalAabb();
    b.m_body->setWorldTransform(bodyPose);
    b.m_body->setInterpolationWorldTransform(bodyPose);
    // The version and parent just used are noted, so that the next syncToBullet does not mistake
    // this placement for a move by hand.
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
    // Bullet's setActivationState does not leave DISABLE_DEACTIVATION once it is set, so the state
    // is forced. Otherwise a body whose allowSleep is turned on again would still never fall
    // asleep.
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
        // Done at once rather than at the next flush: the compound holds a plain pointer to this
        // collider's shape, which is freed just below.
        rebuildBody(*body);
    }
    c.m_shape.reset();
    c.m_simulated = false;
    c.m_body = nullptr;
    if (!silently) endPairsOf(c, body);
}

void PhysicsWorld::colliderDestroyed(Collider& c) {
    colliderLeaving(c);
    // The id may stand first or second in an ordered key, so the whole set has to be walked.
    for (auto it = m_ignored.begin(); it != m_ignored.end();) {
        if (it->first == c.m_id || it->second == c.m_id) it = m_ignored.erase(it);
        else ++it;
    }
}

void PhysicsWorld::endPairsOf(Collider& c, RigidBody* body) {
    // Pairs leave m_pairs before any handler runs, since a handler may switch off another collider
    // and come back here, changing the list. Pairs whose enter call was never made are dropped
    // without an exit call.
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
    // A body that was never flushed into the list has no parts or Bullet membership to undo.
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
    // All the parts leave together, with the compound already emptied, so no shape is freed while
    // Bullet still refers to it and the body is not rebuilt once for each part.
    leaving.swap(b.m_proxy.parts);
    for (Collider* c : leaving) {
        c->m_shape.reset();
        c->m_simulated = false;
        c->m_body = nullptr;
    }
    // Collected first because the loop below erases from m_singles, which would invalidate a walk
    // over it.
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
    // Exit calls come last, when the body and everything on it is out, so that handlers find a
    // settled state.
    for (Collider* c : leaving) endPairsOf(*c, &b);
}

void PhysicsWorld::bodyDestroyed(RigidBody& b) {
    // bodyLeaving also removes joints, but returns early for a body that is not in m_bodies.
    // Actions are erased here for good, whereas leaving only switches them off so that they resume
    // when the body comes back.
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
        // Bullet solves a joint only between bodies it steps, so a parked body at either end is
        // brought back before the constraint is added.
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
    // An action added while its body is still waiting to be built starts switched off; rebuildBody
    // switches it on when the body goes in.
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
    // The order matters: queued objects must exist before they are synced, poses must be in Bullet
    // before the step, and the results must be in the Transforms before handlers see them.
    // Handlers run last, outside Bullet's step, so they may add or remove objects.
    flush();
    m_lastDt = dt > 0.0f ? dt : m_lastDt;
    syncToBullet();
    flush(); // colliders found re-parented while syncing
    updateParking();
    // With 0 as the most sub-steps, Bullet takes one step of exactly dt instead of saving up time
    // and dividing it into fixed steps of its own.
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
        // A change of mass, centre of mass or sleeping needs the body taken out and put back;
        // gravity and drag can be applied in place. The comparison is with the values last
        // applied, so plain writes to these fields are noticed here.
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
                    // Taking a part out now would change the list being walked, so it is put aside
                    // until the loop is over.
                    moved.push_back(p);
                    continue;
                }
                const btTransform toBody = b->bodyPoseFromTransform().inverse();
                // The false puts off recalculating the compound's bounds, which is done once after
                // the loop however many parts moved.
                b->m_compound->updateChildTransform(static_cast<int>(i), toBody * singlePose(*p), false);
                reshaped = true;
            }
            p->m_poseVersion = v;
            p->m_bodyVersion = bodyVersion;
        }
        if (reshaped) b->m_compound->recalculateLocalAabb();
        if (refilter) {
            refreshFilters(*parts.front());
            // Queries filter a parked body by this mask of its parts' layers instead of by
            // Bullet's pairs, so it has to be rebuilt when a layer changes.
            if (b->m_parkSlot >= 0) {
                Parked& p = m_parked.at(b->m_parkSlot);
                p.layers = 0;
                for (const Collider* c : parts) p.layers |= Layers::bit(c->m_layer);
            }
        }
        for (Collider* p : moved) {
            // Taken out silently and queued; the second flush in fixedStep builds it under its new
            // parent before the world is stepped.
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
            // Bullet works out a kinematic body's velocity from the gap between its interpolation
            // pose and its world pose, so the old interpolation pose is left in place and the body
            // pushes what it meets. For a dynamic body the move is a jump, and both poses are set.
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
        // Kept for deliverChanges: after the step the solver has already taken the speed out of an
        // impact, and the relative velocity reported to handlers would be close to nothing.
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
        // Cleared so that the next move of this Transform can queue it again.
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
    // The noted version is left as it was, because the collider is about to be taken out and
    // placed afresh.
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
    // The sorted list is reused from step to step, and sorted again only after something marks it
    // dirty, such as a body coming, going or changing parent.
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
        // Bullet's origin is the centre of mass, so the turned offset is taken off to get the
        // Transform's position. Without rotation, an origin of (0, 5, 0) and a centre of (0, 1, 0)
        // give (0, 4, 0).
        b->transform().setPositionAndRotation(toVec3(t.getOrigin()) - r * b->m_appliedCom, r);
        // Writing the Transform raises its version; noting the new one keeps syncToBullet from
        // reading the body's own motion as a move by hand.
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
        // A trigger counts only real overlap, a solid also a small gap: a distance of 0.004 is a
        // touch between solids but not with a trigger.
        const float gap = trigger ? 0.0f : kTouchGap;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() >= gap) continue;
            Collider* c0 = p0->colliderAt(pt.m_index0);
            Collider* c1 = p1->colliderAt(pt.m_index1);
            if (!c0 || !c1 || !c0->m_simulated || !c1->m_simulated) continue;
            // The collider with the lower id becomes a, whatever order Bullet used. With ids 12
            // and 5 the two are swapped and the normal is turned round, so a pair keeps the same
            // key and direction from step to step.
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
    // Two bodies can yield several collider pairs, and one pair's points can lie apart in the
    // list. Sorting brings them together, and a stable sort keeps the points of a pair in the
    // order found.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ContactEntry& x, const ContactEntry& y) { return x.a < y.a || (x.a == y.a && x.b < y.b); });
    m_next.clear();
    m_contacts.clear();
    for (const ContactEntry& e : entries) {
        // A new key starts a new pair, whose points are a run in m_contacts. If the first pair has
        // three points and the second two, their firstContact values are 0 and 3.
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
    // Both lists are sorted by the same key, so one walk compares them. With (1, 2) and (3, 5)
    // before and (1, 2) and (4, 6) now, (1, 2) goes on, (3, 5) ends and (4, 6) begins.
    while (i < m_pairs.size() || j < m_next.size()) {
        if (j == m_next.size() || (i < m_pairs.size() && pairLess({m_pairs[i].a, m_pairs[i].b}, m_next[j].a, m_next[j].b))) {
            if (m_pairs[i].entered) m_ended.push_back(m_pairs[i]);
            ++i;
        } else if (i == m_pairs.size() || pairLess({m_next[j].a, m_next[j].b}, m_pairs[i].a, m_pairs[i].b)) {
            begun.emplace_back(m_next[j].a, m_next[j].b);
            ++j;
        } else {
            // The mark travels with a pair that goes on touching, so enter is not sent again; a
            // pair still without it is offered again as begun.
            m_next[j].entered = m_pairs[i].entered;
            if (!m_next[j].entered) begun.emplace_back(m_next[j].a, m_next[j].b);
            ++i;
            ++j;
        }
    }
    // Swapped before any handler runs, so that a collider switched off by a handler has its pairs
    // ended in the current list.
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
        // Set before the calls, so that if a handler switches off one of the colliders, endPairsOf
        // sees an entered pair and sends the matching exit.
        it->entered = true;
        // A copy, because handlers may erase from m_pairs and leave the iterator invalid.
        Pair p = *it;
        auto velocityAt = [](const Collider& c, const Vec3& point) {
            const RigidBody* b = c.m_body;
            if (!b) return Vec3(0.0f);
            // The speed of a point on a turning body is its linear velocity plus the spin crossed
            // with the arm. A spin of (0, 2, 0) and an arm of (1, 0, 0) add (0, 0, -2). A collider
            // without a body counts as still.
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
    // The receivers are listed before any handler runs, since a handler may add or remove
    // components on the very objects being walked.
    std::vector<Component*> targets;
    for (const auto& comp : self.sceneObject().components()) targets.push_back(comp.get());
    // When the body sits on the collider's own object, its components are already listed and would
    // otherwise be called twice.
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
            // Contacts and velocity are stored as a sees them, so they are turned round for b: a
            // relative velocity of (0, -3, 0) for a reaches b as (0, 3, 0). Exit calls pass no
            // pair, so their contact list stays empty.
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
        // Checked on each turn, because the handler just called may have destroyed one of the
        // colliders; the remaining components are then not told.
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

} // namespace hh
