#include "autoplay/town_traffic_view.h"

#include "autoplay/driving_path.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/paths/path_node.h"
#include "platform/physics/collider.h"
#include "platform/vehicle/vehicle_controller.h"
#include "traffic/spline_traffic_ai.h"
#include "traffic/traffic_controller.h"
#include "traffic/traffic_light_system.h"

#include <algorithm>
#include <cmath>

namespace hh {
namespace {

constexpr float kGap = 6.0f;     // metres kept to the car ahead (a car turning off may swing back a little)
constexpr float kLineGap = 1.0f; // metres kept before a stop line
constexpr float kBayGap = 4.0f; // metres from the nose to the end of the line while a car stands there
constexpr float kTurnGap = 4.5f; // metres from the nose to the middle of a car right in front of it
constexpr float kSweep = 3.5f;   // metres from the line within which a standing car meets the vehicle's front
constexpr float kRearAxle = 3.0f; // metres the rear axle, which keeps to the line, is behind the middle
constexpr float kCommitted = 2.0f; // metres past its stopping place before a junction where the vehicle is in it
constexpr float kClear = 1e6f;
constexpr float kLineAhead = 60.0f;  // metres of the planned line looked along for cars in the way
constexpr float kSweepAhead = 40.0f; // metres of it looked along for standing cars the front sweeps past
constexpr float kNoConcern = 120.0f; // metres beyond which a car is not looked at for the vehicle's lane
// Metres beyond which a car is no concern at all: the junctions looked at are within 90 m along the
// line (and 9 m of it), and a car counts for one within 45 m of it.
constexpr float kNoticed = 160.0f;

} // namespace

bool TownTrafficView::refresh(Engine& engine) {
    if (m_traffic) return true;
    const size_t loads = engine.scenes().loadHistory().size();
    if (loads == m_searchedAtLoads) return false;
    m_searchedAtLoads = loads;
    TrafficController* tc = engine.findObjectOfType<TrafficController>();
    if (!tc) return false;
    m_traffic = Ref<TrafficController>(tc);
    m_lines.clear();
    m_linesLiveAt = ~std::uint64_t(0); // each new line is read at the next call
    for (TrafficLightSystem* l : tc->sceneObject().getComponentsInChildren<TrafficLightSystem>(true)) {
        for (const Transform* c : l->transform().children()) {
            SceneObject& v = c->sceneObject();
            if (!v.compareTag("trafficLightAICheck")) continue;
            StopLine line;
            line.volume = Ref<SceneObject>(v);
            line.light = Ref<TrafficLightSystem>(l);
            if (const auto* box = v.getComponent<BoxCollider>()) line.halfWidth = box->size.x * 0.5f;
            m_lines.push_back(std::move(line));
        }
    }
    m_junctions.clear();
    for (const PathNode* n : tc->sceneObject().getComponentsInChildren<PathNode>(true)) {
        const auto& c = n->connections();
        if (c.size() >= 2 && c.front().spline) m_junctions.push_back(c.front().spline->points()[static_cast<size_t>(c.front().pointIndex)]);
    }
    return true;
}

float TownTrafficView::noseOf(const VehicleController& vehicle) {
    float nose = 2.0f;
    for (const BoxCollider* b : vehicle.getComponentsInChildren<BoxCollider>()) {
        if (b->isTrigger) continue;
        const Vec3 local = vehicle.transform().inverseTransformPoint(b->transform().transformPoint(b->center));
        nose = std::max(nose, local.z + b->size.z * 0.5f);
    }
    return nose;
}

const std::vector<Ref<SplineTrafficAI>>& TownTrafficView::activeCars() const {
    const TrafficController* tc = m_traffic.get();
    if (!tc) {
        m_active.clear();
        m_activeAt = ~std::uint64_t(0);
    } else if (m_activeAt != SplineTrafficAI::liveChanges() || m_activeFrom != tc) {
        m_activeAt = SplineTrafficAI::liveChanges();
        m_activeFrom = tc;
        m_active.clear();
        for (const auto& ref : tc->AllVehicles) {
            const SplineTrafficAI* car = ref.get();
            if (car && car->sceneObject().activeInHierarchy()) m_active.push_back(ref);
        }
    }
    return m_active;
}

bool TownTrafficView::clearBehind(const VehicleController& vehicle, float distance) const {
    if (!m_traffic) return true;
    const Vec3 at = vehicle.transform().position();
    const Vec3 fwd = vehicle.transform().flatForward();
    const Vec3 right{fwd.z, 0.0f, -fwd.x};
    for (const auto& ref : activeCars()) {
        const SplineTrafficAI* car = ref.get();
        if (!car) continue;
        const Vec3 d = car->transform().position() - at;
        const float along = -glm::dot(d, fwd);
        if (along > 0.0f && along < distance && std::abs(glm::dot(d, right)) < 4.0f) return false;
    }
    return true;
}

void TownTrafficView::listAhead(const DrivingPath& path, size_t first, float progress) {
    const auto& pts = path.points();
    for (size_t i = first; i < pts.size(); ++i) {
        const float s = path.distanceAt(i) - progress;
        if (s > kLineAhead || pts[i].reverse) break;
        AheadPoint a;
        a.ground = Vec2(pts[i].position.x, pts[i].position.z);
        a.along = s;
        if (i + 1 < pts.size()) {
            a.next = Vec2(pts[i + 1].position.x, pts[i + 1].position.z);
            a.hasNext = true;
        }
        if (m_ahead.size() % kChunk == 0) m_chunks.push_back({a.ground, a.ground});
        m_chunks.back().lo = glm::min(m_chunks.back().lo, a.ground);
        m_chunks.back().hi = glm::max(m_chunks.back().hi, a.ground);
        m_ahead.push_back(a);
    }
}

float TownTrafficView::firstWithin(Vec2 q, float radius) const {
    for (size_t c = 0; c < m_chunks.size(); ++c) {
        const Chunk& k = m_chunks[c];
        if (q.x < k.lo.x - radius || q.x > k.hi.x + radius || q.y < k.lo.y - radius || q.y > k.hi.y + radius) continue;
        const size_t end = std::min(m_ahead.size(), (c + 1) * kChunk);
        for (size_t i = c * kChunk; i < end; ++i) {
            const Vec2 d = q - m_ahead[i].ground;
            if (d.x * d.x + d.y * d.y < radius * radius) return m_ahead[i].along;
        }
    }
    return -1.0f;
}

float TownTrafficView::firstSweptNear(Vec2 q, float reach) const {
    const float swing = m_nose + kRearAxle;
    for (size_t c = 0; c < m_chunks.size(); ++c) {
        if (m_ahead[c * kChunk].along > kSweepAhead) break;
        const Chunk& k = m_chunks[c];
        if (q.x < k.lo.x - reach || q.x > k.hi.x + reach || q.y < k.lo.y - reach || q.y > k.hi.y + reach) continue;
        const size_t end = std::min(m_ahead.size(), (c + 1) * kChunk);
        for (size_t i = c * kChunk; i < end; ++i) {
            const AheadPoint& a = m_ahead[i];
            if (a.along > kSweepAhead) return -1.0f;
            if (!a.hasNext) continue;
            Vec2 way = a.next - a.ground;
            if (glm::length(way) < 1e-3f) continue;
            way = glm::normalize(way);
            const Vec2 d = q - a.ground;
            // The line is the rear axle's; the front reaches on along the way the axle points.
            const float u = std::clamp(glm::dot(d, way), 0.0f, swing);
            const Vec2 off = d - way * u;
            if (off.x * off.x + off.y * off.y < kSweep * kSweep) return a.along;
        }
    }
    return -1.0f;
}

float TownTrafficView::safeSpeed(const VehicleController& vehicle, float deceleration, const DrivingPath* path,
                                 float progress) {
    if (m_noseFor != &vehicle) {
        m_nose = noseOf(vehicle);
        m_noseFor = &vehicle;
    }
    const Transform& t = vehicle.transform();
    const Vec3 at = t.position();
    const Vec3 fwd = t.flatForward();
    const Vec3 right{fwd.z, 0.0f, -fwd.x};
    const float speed = std::max(0.0f, vehicle.signedForwardSpeed());
    float room = kClear; // free metres ahead of the nose
    // The junctions on the planned line: how far along it the line comes within one, and where the nose
    // stops short of it.
    m_onLine.clear();
    m_ahead.clear();
    m_chunks.clear();
    // The first point of the line from here on (the points before it are behind the vehicle).
    size_t first = 0;
    // The ground the line's next 60 m cover: a car's way that stays a lane clear of it meets no point
    // of it, and its points need no look.
    Vec2 lineLo(1e30f), lineHi(-1e30f);
    if (path && !path->empty()) {
        const auto& pts = path->points();
        size_t lo = 0, hi = pts.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (path->distanceAt(mid) - progress < 0.0f) lo = mid + 1;
            else hi = mid;
        }
        first = lo;
        // And the ground its next 90 m cover: a junction farther than its radius from all of it needs
        // no walk along the line.
        Vec2 aheadLo(1e30f), aheadHi(-1e30f);
        for (size_t i = first; i < pts.size(); ++i) {
            const float sp = path->distanceAt(i) - progress;
            if (sp > 90.0f || pts[i].reverse) break;
            const Vec2 ground(pts[i].position.x, pts[i].position.z);
            aheadLo = glm::min(aheadLo, ground);
            aheadHi = glm::max(aheadHi, ground);
        }
        listAhead(*path, first, progress);
        for (const Chunk& c : m_chunks) {
            lineLo = glm::min(lineLo, c.lo);
            lineHi = glm::max(lineHi, c.hi);
        }
        for (const Vec3& j : m_junctions) {
            if (j.x < aheadLo.x - 9.0f || j.x > aheadHi.x + 9.0f || j.z < aheadLo.y - 9.0f || j.z > aheadHi.y + 9.0f) continue;
            for (size_t i = first; i < pts.size(); ++i) {
                const float sp = path->distanceAt(i) - progress;
                if (sp < 0.0f) continue;
                if (sp > 90.0f || pts[i].reverse) break;
                const Vec3 d = pts[i].position - j;
                if (d.x * d.x + d.z * d.z < 9.0f * 9.0f) {
                    m_onLine.push_back({j, sp, sp - m_nose - 1.0f});
                    break;
                }
            }
        }
    }
    // The line's end, if it is within 60 m, and the way the line comes into it (over its last metre
    // at least).
    bool lineEndNear = false;
    Vec3 lineEnd(0.0f), lineEndWay(0.0f);
    float lineEndAt = 0.0f;
    if (path && path->points().size() >= 2) {
        const auto& pts = path->points();
        lineEndAt = path->length() - progress;
        lineEnd = pts.back().position;
        Vec3 dir = lineEnd - pts[pts.size() - 2].position;
        dir.y = 0.0f;
        for (size_t b = pts.size() - 1; b-- > 0 && glm::length(Vec2(dir.x, dir.z)) < 1.0f;) dir = lineEnd - pts[b].position;
        dir.y = 0.0f;
        if (lineEndAt < 60.0f && glm::length(dir) > 1e-3f) {
            lineEndNear = true;
            lineEndWay = glm::normalize(dir);
        }
    }
    // The live cars near enough to matter below, each read once.
    m_near.clear();
    for (const auto& ref : activeCars()) {
        const SplineTrafficAI* car = ref.get();
        if (!car) continue;
        const Vec3 from = car->transform().position();
        if (const Vec3 d = from - at; d.x * d.x + d.z * d.z > kNoticed * kNoticed) continue;
        const float carSpeed = car->pathFollower ? car->pathFollower->speed() : 0.0f;
        m_near.push_back({car, from, car->transform().flatForward(), carSpeed, car->blocked()});
    }
    for (const NearCar& near : m_near) {
        const SplineTrafficAI* car = near.car;
        // Where the car is and where it will be over the next seconds: a car about to cross the
        // vehicle's way at a junction counts as in its lane.
        const Vec3 from = near.position;
        // Too far to be in the way within the distances looked at below (the line's next 60 m, a
        // car's next 3 s at most 15 m/s).
        if (const Vec3 d = from - at; d.x * d.x + d.z * d.z > kNoConcern * kNoConcern) continue;
        const Vec3 heading = near.heading;
        const float carSpeed = near.speed;
        // Right in front of the nose, wherever the line goes: a car turning off at a junction may swing
        // a lane's width back towards the vehicle as it rounds the corner.
        {
            const Vec3 d = from - at;
            const float ahead = glm::dot(d, fwd) - m_nose;
            if (ahead > -2.0f && ahead < 10.0f && std::abs(glm::dot(d, right)) < 2.8f && glm::dot(heading, fwd) > 0.5f)
                room = std::min(room, ahead - kTurnGap);
        }
        // A car standing (or coming to rest) near the line where the vehicle's front will sweep past it (a long vehicle
        // turning swings its nose wide): stop short of that place until the car has gone.
        if (path && (carSpeed < 0.5f || near.blocked) && !path->empty()) {
            // Where a braking car comes to rest (the cars brake hard, about 9 m/s²).
            const Vec3 rest = from + heading * (carSpeed * carSpeed / 18.0f);
            const Vec2 r(rest.x, rest.z);
            // The front reaches this far from a point of the line, and the car's place this far from it.
            const float reach = kSweep + m_nose + kRearAxle;
            const bool nearLine = r.x > lineLo.x - reach && r.x < lineHi.x + reach && r.y > lineLo.y - reach &&
                                  r.y < lineHi.y + reach;
            const float sweepAt = nearLine ? firstSweptNear(r, reach) : -1.0f;
            if (sweepAt >= 0.0f) {
                // Short of the junction before that place, if the vehicle is not in it yet; a car
                // waiting there for the vehicle to come through is left to wait.
                float stop = -1.0f;
                for (const OnLine& j : m_onLine) {
                    if (j.along <= sweepAt + 9.0f && j.entry >= 0.5f && (stop < 0.0f || j.entry < stop)) stop = j.entry;
                }
                if (stop >= 0.0f) room = std::min(room, stop);
                else if (!car->waitingAtJunction()) room = std::min(room, sweepAt - 2.0f);
            }
        }
        // A car behind going the same way follows the vehicle: where it will be is no concern.
        const bool following = glm::dot(from - at, fwd) < 0.0f && glm::dot(heading, fwd) > 0.5f;
        if (following) continue;
        const float steps = carSpeed > 0.5f && !near.blocked ? 6.0f : 0.0f;
        // Where the car will be lies on a stretch of its heading: far from the line's ground all of it
        // is (only its place now may still stand where the line ends).
        bool awayFromLine = false;
        if (path && !path->empty()) {
            const Vec3 last = from + heading * (carSpeed * 0.5f * steps);
            const float lane = 3.5f;
            awayFromLine = std::max(from.x, last.x) < lineLo.x - lane || std::min(from.x, last.x) > lineHi.x + lane ||
                           std::max(from.z, last.z) < lineLo.y - lane || std::min(from.z, last.z) > lineHi.y + lane;
        }
        for (float k = 0.0f; k <= (awayFromLine ? 0.0f : steps); k += 1.0f) {
            const Vec3 p = from + heading * (carSpeed * 0.5f * k);
            const float lane = k == 0.0f ? 2.8f : 3.5f;
            float along = -1.0f;
            if (path && !path->empty()) {
                // The first point of the planned line, from here on, that passes within a lane of it.
                const bool nearLine = p.x > lineLo.x - lane && p.x < lineHi.x + lane && p.z > lineLo.y - lane &&
                                      p.z < lineHi.y + lane;
                if (nearLine) along = firstWithin(Vec2(p.x, p.z), lane);
                // At the line's end, where the vehicle's body will stand (drawn into a bay, it cannot
                // stop itself there): wait short of it until the car is gone.
                if (along < 0.0f && lineEndNear && k == 0.0f) {
                    const Vec3 d = p - lineEnd;
                    const float beyond = glm::dot(d, lineEndWay);
                    const float side = glm::length(Vec2(d.x, d.z) - Vec2(lineEndWay.x, lineEndWay.z) * beyond);
                    if (beyond > -3.0f && beyond < m_nose + 4.0f && side < lane) room = std::min(room, lineEndAt - m_nose - kBayGap);
                }
            } else {
                const Vec3 d = p - at;
                if (std::abs(glm::dot(d, right)) <= lane) along = glm::dot(d, fwd);
            }
            if (along < 0.0f || along > kLineAhead) continue;
            room = std::min(room, along - m_nose - 2.7f - kGap);
            break;
        }
    }
    // Junctions on the planned line: yield to any moving car heading into one that would get there
    // before the vehicle is through (it may turn any way), stopping short of the crossing. Once in a
    // crossing the vehicle drives on.
    if (m_traffic) {
        for (const OnLine& on : m_onLine) {
            const Vec3 j = on.junction;
            const float sJ = on.along;
            const float entry = on.entry;
            // In it once the nose is well past where the vehicle stops for it: a vehicle held there
            // that creeps a little on is not in it yet, and still lets a car coming go first.
            if (entry < -kCommitted) continue;
            const float busTime = (sJ + 20.0f) / std::max(speed, 2.0f);
            for (const NearCar& near : m_near) {
                if (near.blocked) continue;
                const float carSpeed = near.speed;
                if (carSpeed < 0.5f) continue;
                const Vec3 c = near.position;
                const Vec3 toJ = Vec3(j.x - c.x, 0.0f, j.z - c.z);
                const float dJ = glm::length(toJ);
                if (dJ > 45.0f || (dJ > 8.0f && glm::dot(toJ, near.heading) <= 0.0f)) continue;
                const Vec3 fromBus = c - at;
                if (glm::dot(fromBus, fwd) < 0.0f && std::abs(glm::dot(fromBus, right)) < 3.5f) continue; // behind it
                if (dJ / carSpeed < busTime) room = std::min(room, entry);
            }
        }
    }
    // The volumes stand still and are (de)activated seldom: each one's pose and whether it is live are
    // read again only when they may have changed.
    const std::uint64_t live = vehicle.engine().liveVersion();
    const bool liveChanged = live != m_linesLiveAt;
    m_linesLiveAt = live;
    for (StopLine& line : m_lines) {
        const SceneObject* v = line.volume.get();
        const TrafficLightSystem* light = line.light.get();
        if (!v || !light) continue;
        if (liveChanged) line.live = v->activeInHierarchy();
        if (!line.live) continue;
        if (light->greenLightBool) line.fromGreen = true;
        if (light->redLightBool) line.fromGreen = false;
        if (const std::uint64_t version = v->transform().worldVersion(); version != line.poseVersion) {
            line.poseVersion = version;
            line.at = v->transform().position();
            line.facing = v->transform().flatForward();
        }
        if (glm::dot(line.facing, fwd) > -0.7f) continue; // not facing this vehicle
        const Vec3 d = line.at - at;
        if (std::abs(glm::dot(d, right)) > line.halfWidth + 1.5f) continue;
        const float ahead = glm::dot(d, fwd) - m_nose; // nose to the line
        if (ahead < -0.5f || ahead > kLineAhead) continue;
        if (light->redLightBool) room = std::min(room, ahead - kLineGap);
        else if (light->yellowLightBool) {
            // Yellow means stop, unless the vehicle is already going too fast to stop at the line with a
            // firm stop: then it clears the crossing before the red.
            const bool tooLate = line.fromGreen && speed > 3.0f && speed * speed / (2.0f * deceleration * 2.0f) >= ahead - kLineGap;
            if (!tooLate) room = std::min(room, ahead - kLineGap);
        }
    }
    if (room >= kClear) return kClear;
    return room <= 0.0f ? 0.0f : std::sqrt(2.0f * deceleration * room);
}

} // namespace hh
