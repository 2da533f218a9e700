// PhysicsWorld: the engine system that runs Bullet. Once per physics step it brings new and changed
// colliders and bodies into the Bullet world, moves kinematic bodies, triggers and static colliders to
// their transforms, steps the world by exactly one step, writes the poses of dynamic bodies back to
// their transforms and reports which colliders started or stopped touching.
//
// Contacts and ray casts honour the layer collision matrix and ignored collider pairs. Collisions need
// a dynamic body on one side; triggers need a body (dynamic or kinematic) on one side; triggers do not
// report each other. The host adds one PhysicsWorld to the engine before building scenes.
//
// A kinematic body that nothing could touch (no dynamic body and no trigger within a few metres of its
// bounds) is kept out of Bullet's world: a town's hundreds of traffic cars would otherwise cost Bullet
// their velocities, bounds and broadphase pairs at every step. Such a body waits in a grid of its own
// that every ray and box look also searches, and comes back into Bullet at the step something comes
// near enough to touch it, so contacts and triggers begin at the same step as they would otherwise.
//
// physics_world.cpp builds, steps and reports; physics_rays.cpp answers ray casts and box looks;
// physics_parking.cpp keeps the parked bodies and the grid of standing triggers.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/core/object.h"
#include "platform/physics/collision.h"
#include "platform/physics/parked_bodies.h"

#include <LinearMath/btVector3.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class btActionInterface;
class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btSequentialImpulseConstraintSolver;
class btTypedConstraint;
struct btOverlapFilterCallback;

namespace hh {

class Collider;
class RigidBody;
struct PhysicsProxy;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    /// The body the collider belongs to; null for static colliders.
    RigidBody* rigidbody = nullptr;
    SceneObject* gameObject = nullptr;
};

/// What a ray cast looks for: layers, triggers, and up to two bodies it looks through (a vehicle
/// and its trailer, say).
struct RayQuery {
    LayerMask mask = kAllLayers;
    bool hitTriggers = false;
    const RigidBody* ignoreBody = nullptr;
    const RigidBody* ignoreBody2 = nullptr;
};

class PhysicsWorld : public EngineSystem, private TransformObserver {
public:
    static constexpr float kGravity = -9.81f;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The engine's physics world, or null when the host added none.
    static PhysicsWorld* find(Engine& engine) { return engine.findSystem<PhysicsWorld>(); }

    void fixedStep(float dt) override;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);

    // Which layers touch each other; every pair does until told otherwise.
    void setLayerCollision(int layerA, int layerB, bool collide);
    void setLayerCollision(const std::string& layerA, const std::string& layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;

    /// Stops (or restores) contacts between two particular colliders.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool isIgnored(const Collider& a, const Collider& b) const;
    /// Whether the two colliders' layers touch and the pair is not ignored.
    bool pairAllowed(const Collider& a, const Collider& b) const;

    /// The nearest collider on a layer of `mask` along the ray. Triggers only when asked. The world
    /// is seen as of the last step, plus colliders added since.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, RaycastHit& out,
                 bool hitTriggers = false);
    /// Every collider along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                                       bool hitTriggers = false);
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, const RayQuery& query, RaycastHit& out);
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, const RayQuery& query);
    /// The same into a buffer the caller keeps, so casting every step allocates nothing.
    void raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, const RayQuery& query,
                    std::vector<RaycastHit>& out);
    /// Whether any collider a ray of `query` could hit has its bounds overlapping the box from `lo` to
    /// `hi`: a cheap test before casting rays that all lie within the box (none of them can hit
    /// anything when it says no).
    bool anyInBox(const Vec3& lo, const Vec3& hi, const RayQuery& query);
    /// What a ray of `query` within the box from `lo` to `hi` could hit: the objects whose bounds
    /// overlap the box, gathered into a buffer the caller keeps. Several rays within one box then look
    /// only at these (raycastAllAmong) rather than each walking the whole world.
    struct RayCandidates : std::vector<const btCollisionObject*> {
        ParkedBodies::CellSpan cells; // where the last box was, for the next one
    };
    bool gatherInBox(const Vec3& lo, const Vec3& hi, const RayQuery& query, RayCandidates& out);
    /// raycastAll against the candidates of gatherInBox only (the ray must lie within its box, and the
    /// world must not have changed since): the same hits, nearest first.
    void raycastAllAmong(const Vec3& origin, const Vec3& direction, float maxDistance, const RayQuery& query,
                         const RayCandidates& candidates, std::vector<RaycastHit>& out);
    /// The same without bringing waiting colliders in first: safe while Bullet is stepping (wheel rays).
    bool castRayNow(const Vec3& from, const Vec3& to, const RayQuery& query, RaycastHit& out);

    /// Whether the body is kept out of Bullet's step for now (a kinematic body nothing can touch).
    bool isParked(const RigidBody& b) const;
    /// How many bodies are kept out of Bullet's step now.
    int parkedCount() const { return m_parked.count(); }
    /// Brings a parked body's Bullet pose and velocities up to date (its accessors call it).
    void refreshParked(const RigidBody& b) const;

    /// Builds what is waiting: new colliders and bodies, changed shapes. Runs at every step and ray cast.
    void flush();

    /// Joints between bodies (a trailer's coupling). A joint leaves the world with either body.
    void addJoint(btTypedConstraint& joint, bool disableCollisionsBetweenLinkedBodies = true);
    void removeJoint(btTypedConstraint& joint);
    bool hasJoint(const btTypedConstraint& joint) const;
    /// Per-step actions that act on a body (a vehicle's wheels); run at the start of every step
    /// while the body is in the world and awake.
    void addAction(btActionInterface& action, RigidBody& body);
    void removeAction(btActionInterface& action);

    btDiscreteDynamicsWorld& bulletWorld();
    Engine& engine() const { return m_engine; }
    std::uint64_t stepCount() const { return m_steps; }

    // Used by the physics components.
    std::uint64_t nextId() { return ++m_lastId; }
    void queue(Collider& c);
    void queue(RigidBody& b);
    /// The collider leaves the simulation; unless silently (it is about to be rebuilt), what it
    /// touched hears the contact end.
    void colliderLeaving(Collider& c, bool silently = false);
    void colliderDestroyed(Collider& c);
    void bodyLeaving(RigidBody& b);
    void bodyDestroyed(RigidBody& b);
    /// Takes a body out of the world and puts it back (new shape, kinematic switch, new filters).
    void reinsert(RigidBody& b);

private:
    class FilteringWorld;
    class PairFilter;
    struct Pair {
        std::uint64_t a = 0, b = 0; // collider ids, a < b
        Collider* ca = nullptr;
        Collider* cb = nullptr;
        bool trigger = false;
        bool entered = false; // begin has been delivered
        int firstContact = 0, contactCount = 0;
        Vec3 relativeVelocity{0.0f}; // ca's side minus cb's
    };
    struct ContactEntry {
        std::uint64_t a, b;
        Collider* ca;
        Collider* cb;
        bool trigger;
        ContactPoint point; // normal from cb towards ca
    };

    void buildCollider(Collider& c);
    void placeSingle(Collider& c);
    void rebuildBody(RigidBody& b);
    void insert(RigidBody& b);
    void syncToBullet();
    void writeBack();
    void gatherPairs();
    void deliverChanges();
    void endPairsOf(Collider& c, RigidBody* body);
    void deliver(Collider& self, RigidBody* selfBody, Collider& other, RigidBody* otherBody, bool trigger, bool begin,
                 const Pair* pair, bool selfIsA);
    void updatePartFilter(PhysicsProxy& proxy) const;
    void refreshFilters(Collider& c);
    void purgeFilteredContacts();
    bool chainChanged(const Collider& c) const;
    void recordChain(Collider& c);
    bool proxyPairAllowed(const PhysicsProxy& p0, const PhysicsProxy& p1) const;
    void removeJointsOf(RigidBody& b);
    // Kinematic bodies kept out of Bullet (see the top of the file; physics_parking.cpp).
    using Parked = ParkedBodies::Parked;
    void updateParking();
    void rebuildTriggerGrid();
    bool nearSomethingToTouch(const btVector3& lo, const btVector3& hi, const RigidBody& self) const;
    bool nearMovingToucher(const btVector3& lo, const btVector3& hi, const RigidBody& self) const;
    bool nearStandingTrigger(const btVector3& lo, const btVector3& hi) const;
    /// The same for a parked body's bounds widened by `margin`, answered from its last look while it
    /// has not moved farther than that look found it clear by.
    bool nearStandingTrigger(Parked& p, float margin) const;
    bool parkable(const RigidBody& b) const;
    void park(RigidBody& b);
    void unpark(RigidBody& b);
    void forgetParked(RigidBody& b); // out of the grid, not back into Bullet
    template <class Ray> void rayAmongParked(const btVector3& from, const btVector3& to, Ray& ray) const;
    static void beforeTick(btDynamicsWorld* world, float dt);
    void setActionsInWorld(RigidBody& b, bool inWorld);

    Engine& m_engine;
    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btBroadphaseInterface> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<PairFilter> m_filter;
    std::unique_ptr<FilteringWorld> m_world;

    std::array<std::uint32_t, 32> m_layerMatrix;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_ignored;

    std::vector<Ref<Collider>> m_queuedColliders;
    std::vector<Ref<RigidBody>> m_queuedBodies;
    std::vector<RigidBody*> m_bodies;    // live bodies, in the order they were added
    std::vector<Collider*> m_singles;    // static colliders and triggers in the world
    // Singles are looked at only when their transform says it changed: a town holds hundreds of
    // colliders that never move, and visiting each every step would cost more than the step.
    struct Watched {
        std::vector<Collider*> colliders;
        bool queued = false;
    };
    std::unordered_map<const Transform*, Watched> m_watched;
    std::vector<Transform*> m_changed;
    void watch(Collider& c);
    void unwatch(Collider& c);
    void transformChanged(Transform& t) override;
    void syncSingle(Collider& c, std::vector<Collider*>& moved);
    std::vector<RigidBody*> m_writeOrder; // dynamic bodies, parents before children
    bool m_writeOrderDirty = true;

    struct Joint {
        btTypedConstraint* joint;
        bool disableCollisions;
    };
    std::vector<Joint> m_joints;
    struct Action {
        btActionInterface* action;
        RigidBody* body;
        bool inWorld;
    };
    std::vector<Action> m_actions;

    std::vector<Pair> m_pairs; // touching after the last step, sorted by (a, b)
    std::vector<Pair> m_next;
    std::vector<ContactEntry> m_entries;
    std::vector<ContactPoint> m_contacts;
    std::vector<Pair> m_ended;

    ParkedBodies m_parked;
    // Triggers standing still, by grid bucket (a body near one must be in Bullet to meet it).
    std::vector<int> m_triggerStart; // per bucket, where its triggers begin in m_triggerIndex
    std::vector<int> m_triggerIndex;
    std::vector<std::uint64_t> m_triggerBucketBits; // which buckets hold any: most hold none
    std::vector<std::pair<btVector3, btVector3>> m_triggerBounds;
    std::vector<int> m_wideTriggers; // too large for the grid: looked at by every body
    std::vector<Collider*> m_triggerColliders; // by the same index as m_triggerBounds
    std::uint32_t m_staticSolidLayers = 0;     // the layers of the solid colliders standing still
    bool m_triggerGridDirty = true;
    std::uint32_t m_triggerGrid = 1; // counts the grid's rebuilds
    // Buckets near which a kinematic body may be touched: near standing triggers (kept with the
    // grid), and this step's near moving things too. A body whose bucket is in neither is clear.
    std::vector<std::uint64_t> m_hotStill, m_hot;
    float m_hotStillReach = -1.0f;
    float m_kinematicHalf = 0.0f; // the largest half size of a kinematic body's bounds seen, on the ground
    void markHot(std::vector<std::uint64_t>& bits, const btVector3& lo, const btVector3& hi, float reach) const;
    /// Hands `visit` (by index) every standing trigger filed in the given buckets, and every one too
    /// wide for the grid; with `few` false (a box over more cells than the grid looks up) every one.
    /// Stops at the first for which `visit` returns true, and says whether one did.
    template <class Visit> bool visitStandingTriggers(bool few, const int* buckets, int count, Visit&& visit) const {
        for (int k : m_wideTriggers) {
            if (visit(k)) return true;
        }
        if (!few) {
            for (int k = 0; k < static_cast<int>(m_triggerBounds.size()); ++k) {
                if (visit(k)) return true;
            }
            return false;
        }
        for (int i = 0; i < count; ++i) {
            const auto bucket = static_cast<size_t>(buckets[i]);
            if (!((m_triggerBucketBits[bucket / 64] >> (bucket % 64)) & 1u)) continue;
            for (int j = m_triggerStart[bucket]; j < m_triggerStart[bucket + 1]; ++j) {
                if (visit(m_triggerIndex[static_cast<size_t>(j)])) return true;
            }
        }
        return false;
    }
    // What is in Bullet's world and moves (bodies, triggers riding them): a box look that cannot
    // hit anything standing still but triggers looks at these rather than walking the broadphase.
    struct Moving {
        const btCollisionObject* object;
        btVector3 lo, hi; // its broadphase bounds, copied after a step when a look first needs them
        bool trigger;
        const RigidBody* body; // the body, or the one the trigger rides on
    };
    std::vector<Moving> m_moving;
    bool m_inBulletDirty = true;
    bool m_movingBoundsStale = true;
    void listInBullet();
    void copyMovingBounds();
    // Bounds of what can touch a kinematic body this step: dynamic bodies and triggers riding bodies.
    std::vector<std::pair<btVector3, btVector3>> m_movingToucher;
    std::vector<const RigidBody*> m_movingToucherBody;
    float m_lastDt = 0.02f;

    std::uint64_t m_lastId = 0;
    std::uint64_t m_steps = 0;
    bool m_flushing = false;
};

} // namespace hh
