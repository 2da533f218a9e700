/*
 * Holds a polyline on the ground, measures distances along it and works out how fast each point
 * may be passed. Distances ignore height throughout, and the running totals built in the
 * constructor are what lookups by distance and projections share. Speed limits are only ever
 * lowered by the planning steps: bend limits go into the points first, and planSpeeds() then
 * spreads them backwards as braking distances, so it has to run last.
 */
#include "autoplay/driving_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hh {

namespace {
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(b.x - a.x, b.z - a.z)); }
} // namespace

// m_cumulative gets one entry per point, starting at 0 and never falling: legs of 3 m and 4 m give
// 0, 3, 7. The lookups below rely on both.
DrivingPath::DrivingPath(std::vector<PathPoint> points) : m_points(std::move(points)) {
    m_cumulative.reserve(m_points.size());
    float d = 0.0f;
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (i > 0) d += flatDistance(m_points[i - 1].position, m_points[i].position);
        m_cumulative.push_back(d);
    }
}

Vec3 DrivingPath::pointAt(float distance, size_t* segment) const {
    if (m_points.empty()) return Vec3(0.0f);
    if (m_points.size() == 1 || distance <= 0.0f) {
        if (segment) *segment = 0;
        return m_points.front().position;
    }
    // Past the end the last segment is reported, not the last point, so that segment + 1 is still
    // a valid index.
    if (distance >= length()) {
        if (segment) *segment = m_points.size() - 2;
        return m_points.back().position;
    }
    // Finds the first point beyond the distance; the segment starts one before it. With totals 0,
    // 3, 7 a distance of 3 gives index 2, so segment 1 at t = 0. The early returns above guarantee
    // a point on either side.
    const auto it = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), distance);
    const size_t i = static_cast<size_t>(it - m_cumulative.begin()) - 1;
    const float segLen = m_cumulative[i + 1] - m_cumulative[i];
    const float t = segLen > 1e-6f ? (distance - m_cumulative[i]) / segLen : 0.0f;
    if (segment) *segment = i;
    return glm::mix(m_points[i].position, m_points[i + 1].position, t);
}

float DrivingPath::project(const Vec3& p, size_t fromSegment, float window, size_t* segment) const {
    if (m_points.size() < 2) {
        if (segment) *segment = 0;
        return 0.0f;
    }
    float best = std::numeric_limits<float>::max();
    float bestDistance = m_cumulative[std::min(fromSegment, m_points.size() - 1)];
    size_t bestSegment = fromSegment;
    // The window counts from the start of fromSegment, not from p. If that start is at 20 m and
    // the window is 10, segments starting up to 30 m are searched, each over its full length.
    const float limit = bestDistance + window;
    for (size_t i = fromSegment; i + 1 < m_points.size() && m_cumulative[i] <= limit; ++i) {
        const Vec2 a(m_points[i].position.x, m_points[i].position.z);
        const Vec2 b(m_points[i + 1].position.x, m_points[i + 1].position.z);
        const Vec2 q(p.x, p.z);
        const Vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 1e-9f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(q - (a + ab * t));
        // Strictly less, so where two segments are equally near the earlier one wins and progress
        // doesn't jump ahead.
        if (d < best) {
            best = d;
            bestDistance = m_cumulative[i] + t * std::sqrt(len2);
            bestSegment = i;
        }
    }
    if (segment) *segment = bestSegment;
    return bestDistance;
}

void DrivingPath::planSpeeds(float decel) {
    if (m_points.empty()) return;
    m_points.back().speedLimit = 0.0f;
    for (size_t i = 1; i + 1 < m_points.size(); ++i) {
        // A point's reverse flag belongs to the stretch that leads to it, so a differing flag on
        // the next point makes this one the turning point, where the vehicle must stand.
        if (m_points[i].reverse != m_points[i + 1].reverse) m_points[i].speedLimit = 0.0f;
    }
    // Backwards: each point's limit is at most what braking from it reaches the next limit with.
    for (size_t i = m_points.size() - 1; i-- > 0;) {
        const float d = m_cumulative[i + 1] - m_cumulative[i];
        // From v² = u² + 2·a·d: with decel 1.2 and points 1 m apart, the point before a stop gets
        // about 1.55 m/s and the one before that about 2.19.
        const float reachable = std::sqrt(m_points[i + 1].speedLimit * m_points[i + 1].speedLimit + 2.0f * decel * d);
        m_points[i].speedLimit = std::min(m_points[i].speedLimit, reachable);
    }
}

float DrivingPath::speedLimitAt(float distance) const {
    if (m_points.empty()) return 0.0f;
    size_t seg = 0;
    pointAt(distance, &seg);
    if (seg + 1 >= m_points.size()) return m_points.back().speedLimit;
    const float a = m_points[seg].speedLimit;
    const float b = m_points[seg + 1].speedLimit;
    const float segLen = m_cumulative[seg + 1] - m_cumulative[seg];
    // The limit is blended between the segment's ends: halfway from 10 to 4 it is 7. Distances
    // outside the path get the end points' limits.
    const float t = segLen > 1e-6f ? std::clamp((distance - m_cumulative[seg]) / segLen, 0.0f, 1.0f) : 0.0f;
    return a + (b - a) * t;
}

void limitSpeedsForBends(std::vector<PathPoint>& points, float lateralAccel, float maxSpeed) {
    for (auto& p : points) p.speedLimit = std::min(p.speedLimit, maxSpeed);
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const Vec3 a = points[i].position - points[i - 1].position;
        const Vec3 b = points[i + 1].position - points[i].position;
        const float la = glm::length(Vec2(a.x, a.z));
        const float lb = glm::length(Vec2(b.x, b.z));
        // Points that nearly coincide have no usable direction, so no angle is taken from them.
        if (la < 1e-3f || lb < 1e-3f) continue;
        const float turn = radians(angleBetween(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z)));
        if (turn < 1e-3f) continue;
        // The arc through the corner that keeps to both segments' halves.
        const float radius = 0.5f * std::min(la, lb) / std::tan(turn * 0.5f);
        // Legs of 4 m meeting at 90 degrees give a radius of 2 m, and with lateralAccel 1 a limit
        // of about 1.41 m/s. The 1 m floor keeps sharp corners from bringing the limit down to
        // zero.
        points[i].speedLimit = std::min(points[i].speedLimit, std::sqrt(lateralAccel * std::max(radius, 1.0f)));
    }
}

std::vector<PathPoint> densify(const std::vector<PathPoint>& points, float spacing) {
    std::vector<PathPoint> out;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            const Vec3 a = points[i - 1].position;
            const Vec3 b = points[i].position;
            // A gap of 3.5 m at spacing 1 makes 3 steps, so two points go in between; the given
            // points are all kept.
            const int steps = static_cast<int>(std::floor(flatDistance(a, b) / spacing));
            for (int s = 1; s < steps; ++s) {
                // Copied from the far point because the reverse flag describes the stretch that
                // ends there.
                PathPoint p = points[i];
                p.position = glm::mix(a, b, static_cast<float>(s) / static_cast<float>(steps));
                // Between a bend and a straight the straight's limit holds; braking into the bend is planned later.
                p.speedLimit = std::max(points[i - 1].speedLimit, points[i].speedLimit);
                out.push_back(p);
            }
        }
        out.push_back(points[i]);
    }
    return out;
}

} // namespace hh
