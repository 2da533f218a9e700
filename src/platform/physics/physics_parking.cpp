// PhysicsWorld's kinematic bodies kept out of Bullet's step while nothing could touch them (a town's
// traffic): when a body goes out and comes back in, and the grid of standing triggers that decides it.
#include "platform/physics/physics_world.h"
#include "platform/physics/filtering_world.h"

#include "platform/core/layers.h"
#include "platform/core/scene_object.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace hh {

namespace {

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

bool PhysicsWorld::isParked(const RigidBody& b) const { return b.m_parkSlot >= 0; }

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
    if (p.stillGrid == m_triggerGrid) {
        if (p.stillClear > 0.0f && glm::length(toVec3(mid) - p.stillFrom) < p.stillClear) return false;
        if (p.lo == p.stillLo && p.hi == p.stillHi) return false;
    }
    const btVector3 m(margin, margin, margin);
    if (nearStandingTrigger(p.lo - m, p.hi + m)) {
        p.stillClear = 0.0f;
        p.stillGrid = 0; // nothing to go by next time
        return true;
    }
    p.stillLo = p.lo;
    p.stillHi = p.hi;
    // How far the middle may go before the body, however turned, could come within the margin of
    // one: the least of each nearby trigger's greatest gap along an axis to a cube about the body's
    // ball (a move shorter than that gap keeps them apart along that axis).
    const float r = p.radius + margin;
    const btVector3 lo = mid - btVector3(r, r, r), hi = mid + btVector3(r, r, r);
    float clear = kStillLookout;
    // A trigger filed in none of the cells about the cube widened by the lookout is at least that far.
    const btVector3 look(kStillLookout, kStillLookout, kStillLookout);
    int buckets[16];
    int count = 0;
    const bool few = bucketsOf(lo - look, hi + look, buckets, count);
    visitStandingTriggers(few, buckets, count, [&](int k) {
        const auto& [tlo, thi] = m_triggerBounds[static_cast<size_t>(k)];
        const float gap = std::max({tlo.x() - hi.x(), lo.x() - thi.x(), tlo.y() - hi.y(), lo.y() - thi.y(), tlo.z() - hi.z(),
                                    lo.z() - thi.z()});
        clear = std::min(clear, gap);
        return false;
    });
    p.stillFrom = toVec3(mid);
    p.stillClear = clear;
    p.stillGrid = m_triggerGrid;
    return false;
}

bool PhysicsWorld::nearStandingTrigger(const btVector3& lo, const btVector3& hi) const {
    if (m_triggerBounds.empty()) return false;
    int buckets[16];
    int count = 0;
    if (!bucketsOf(lo, hi, buckets, count)) return true; // a box over too many cells counts as near
    return visitStandingTriggers(true, buckets, count, [&](int k) {
        const auto& t = m_triggerBounds[static_cast<size_t>(k)];
        return TestAabbAgainstAabb2(lo, hi, t.first, t.second);
    });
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

} // namespace hh
