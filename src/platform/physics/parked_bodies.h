// ParkedBodies: the kinematic bodies PhysicsWorld keeps out of Bullet's world while nothing could
// touch them, in a grid of their own on the ground. It keeps each one's bounds and its pose at the
// last two steps, and writes them to its Bullet body only when something asks (a ray meets it, its
// velocity is read, it comes back in). Taking a body out of Bullet and back in is the world's part.
#pragma once

#include "platform/core/math.h"
#include "platform/physics/bullet_bridge.h"

#include <LinearMath/btVector3.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace hh {

class RigidBody;

class ParkedBodies {
public:
    // The grid: square cells on the ground, hashed into a fixed number of buckets.
    static constexpr float kCell = 32.0f;
    static constexpr int kBuckets = 4096;

    struct Parked {
        RigidBody* body = nullptr;
        btVector3 lo, hi; // bounds as of the last step
        // Its pose at the last two steps.
        Vec3 position{0.0f}, lastPosition{0.0f};
        glm::mat3 basis{1.0f}, lastBasis{1.0f}; // its turn, as the columns of its axes
        Vec3 localCentre{0.0f}, localHalf{0.0f}; // its shape's bounds about its pose
        float radius = 0.0f;                      // of a ball about the middle of those, any way turned
        // Clear of every standing trigger while the middle of its bounds stays within stillClear of
        // stillFrom (for the triggers as of stillGrid); stillClear <= 0 when not known.
        Vec3 stillFrom{0.0f};
        float stillClear = 0.0f;
        std::uint32_t stillGrid = 0;
        // The bounds it was last found clear with, however narrowly: standing where it stood (a car
        // waiting at a light beside the light's check volume) it is clear still.
        btVector3 stillLo{0, 0, 0}, stillHi{0, 0, 0};
        mutable bool written = true;
        std::uint32_t layers = 0; // the layers of its parts, for the rays' masks
        int bucket = -1, prev = -1; // its bucket, and the slot before it there (the next: its Walk's)
    };

    static int cellBucket(int x, int z) {
        return static_cast<int>(((static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(z) * 19349663u)) &
                                static_cast<std::uint32_t>(kBuckets - 1));
    }
    static int cellOf(float v) {
        const float f = v * (1.0f / kCell);
        const int i = static_cast<int>(f); // rounds towards zero: one less below zero, unless whole
        return i - (f < static_cast<float>(i) ? 1 : 0);
    }
    static int bucketOf(float x, float z) { return cellBucket(cellOf(x), cellOf(z)); }
    // The buckets of the cells a box on the ground covers, each once; false when they are too many (the
    // caller then looks at everything).
    static bool bucketsOf(const btVector3& lo, const btVector3& hi, int (&out)[16], int& count) {
        const int x0 = cellOf(lo.x()), x1 = cellOf(hi.x()), z0 = cellOf(lo.z()), z1 = cellOf(hi.z());
        count = 0;
        if (x1 < x0 || z1 < z0 || (x1 - x0 + 1) * (z1 - z0 + 1) > 16) return false;
        for (int x = x0; x <= x1; ++x) {
            for (int z = z0; z <= z1; ++z) {
                const int b = cellBucket(x, z);
                if (std::find(out, out + count, b) == out + count) out[count++] = b;
            }
        }
        return true;
    }

    /// The buckets of the cells a box covered when last asked, kept by a caller whose box moves a
    /// little at a time (most asks then find the same cells, and hash nothing).
    struct CellSpan {
        int x0 = 1, x1 = 0, z0 = 1, z1 = 0; // none at first
        bool few = false;
        int buckets[16];
        int count = 0;
    };
    /// bucketsOf's answer, from the span when the box covers the cells it covered last.
    static bool spanOf(const btVector3& lo, const btVector3& hi, CellSpan& span) {
        const int x0 = cellOf(lo.x()), x1 = cellOf(hi.x()), z0 = cellOf(lo.z()), z1 = cellOf(hi.z());
        if (x0 != span.x0 || x1 != span.x1 || z0 != span.z0 || z1 != span.z1) {
            span.x0 = x0;
            span.x1 = x1;
            span.z0 = z0;
            span.z1 = z1;
            span.few = bucketsOf(lo, hi, span.buckets, span.count);
        }
        return span.few;
    }

    /// Whether two boxes overlap, without a branch on each side of each axis: most boxes a walk of a
    /// bucket meets are beside the one looked for, each in its own way, and the branches guess badly.
    static bool overlaps(const btVector3& lo1, const btVector3& hi1, const btVector3& lo2, const btVector3& hi2) {
        const int apart = int(lo1.x() > hi2.x()) | int(hi1.x() < lo2.x()) | int(lo1.z() > hi2.z()) | int(hi1.z() < lo2.z()) |
                          int(lo1.y() > hi2.y()) | int(hi1.y() < lo2.y());
        return apart == 0;
    }

    /// How many bodies are parked now.
    int count() const { return m_count; }
    /// The largest half size of a parked body's bounds, on the ground.
    float maxHalf() const { return m_maxHalf; }
    Parked& at(int slot) { return m_slots[static_cast<size_t>(slot)]; }
    const Parked& at(int slot) const { return m_slots[static_cast<size_t>(slot)]; }

    /// Files the body (still in Bullet, with this step's pose) in the grid and gives it its slot.
    void park(RigidBody& b);
    /// Takes the body out of the grid (its Bullet pose as it was last written).
    void forget(RigidBody& b);
    /// Follows the body's Transform: its pose, bounds and place in the grid (new shape when reshaped).
    void sync(RigidBody& b, bool reshaped);
    /// Brings a parked body's Bullet pose and velocities (over a step of `dt`) up to date.
    void refresh(int slot, float dt) const {
        if (slot >= 0) refresh(at(slot), dt);
    }

    /// Every parked body whose bounds overlap the box.
    template <class Fn> void forIn(const btVector3& lo, const btVector3& hi, Fn&& fn) const {
        if (m_count == 0) return;
        // A body is filed under the cell of its middle: widen the box by the largest half size.
        const btVector3 grow(m_maxHalf, 0.0f, m_maxHalf);
        int buckets[16];
        int count = 0;
        const bool few = bucketsOf(lo - grow, hi + grow, buckets, count);
        forIn(lo, hi, few, buckets, count, fn);
    }
    /// The same, given the buckets of the box widened by maxHalf() (bucketsOf's answer).
    template <class Fn> void forIn(const btVector3& lo, const btVector3& hi, bool few, const int* buckets, int count, Fn&& fn) const {
        if (m_count == 0) return;
        if (!few) {
            for (const Parked& p : m_slots) {
                if (p.body && overlaps(p.lo, p.hi, lo, hi)) fn(p);
            }
            return;
        }
        for (int k = 0; k < count; ++k) {
            for (int slot = m_buckets[static_cast<size_t>(buckets[k])]; slot >= 0;) {
                const Walk& w = m_walk[static_cast<size_t>(slot)];
                if (overlaps(w.lo, w.hi, lo, hi)) fn(m_slots[static_cast<size_t>(slot)]);
                slot = w.next;
            }
        }
    }

    /// What a ray's wants() says of a parked body, from what its slot keeps: its parts are solid and
    /// simulated, so only the bodies looked through and the layers count.
    template <class Ray> static bool wanted(const Ray& ray, const RigidBody* body, std::uint32_t layers) {
        return body != ray.m_ignore[0] && body != ray.m_ignore[1] && (ray.m_mask & layers) != 0;
    }
    /// Hands each parked body the ray could hit to `test` (with the body), its pose written first.
    template <class Ray, class Test>
    void rayAmong(const btVector3& from, const btVector3& to, const Ray& ray, float dt, Test&& test) const {
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        forIn(lo, hi, [&](const Parked& p) {
            if (wanted(ray, p.body, p.layers) && segmentCrossesBox(from, to, p.lo, p.hi)) {
                refresh(p, dt);
                test(*p.body);
            }
        });
    }

private:
    void refresh(const Parked& p, float dt) const {
        if (!p.written) write(p, dt);
    }
    void write(const Parked& p, float dt) const;
    void shapeOf(Parked& p) const;
    void link(int slot);
    void unlink(int slot);

    std::vector<Parked> m_slots; // some free
    // What a walk of a bucket reads of each slot, apart from the rest: a look walks a few buckets at
    // every step for every car, and these stay in the cache where whole slots would not.
    struct Walk {
        btVector3 lo, hi; // the slot's bounds
        int next = -1;    // the slot's next in its bucket
    };
    std::vector<Walk> m_walk; // by slot
    void bounded(int slot) {
        Walk& w = m_walk[static_cast<size_t>(slot)];
        w.lo = m_slots[static_cast<size_t>(slot)].lo;
        w.hi = m_slots[static_cast<size_t>(slot)].hi;
    }
    void setNext(int slot, int next) { m_walk[static_cast<size_t>(slot)].next = next; }
    int nextOf(int slot) const { return m_walk[static_cast<size_t>(slot)].next; }
    std::vector<int> m_free;
    std::vector<int> m_buckets; // first slot in each bucket of the grid, or -1
    float m_maxHalf = 0.0f;
    int m_count = 0;
};

} // namespace hh
