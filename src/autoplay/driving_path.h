// A line for a vehicle to follow: points on the ground, each reached driving forward or backward,
// with a speed limit per point. The bot driver steers along it by pure pursuit.
#pragma once

#include "platform/core/math.h"

#include <vector>

namespace hh {

struct PathPoint {
    Vec3 position{0.0f};
    bool reverse = false;       // this stretch is driven backwards
    float speedLimit = 1e9f;    // m/s allowed at this point
};

class DrivingPath {
public:
    DrivingPath() = default;
    explicit DrivingPath(std::vector<PathPoint> points);

    const std::vector<PathPoint>& points() const { return m_points; }
    bool empty() const { return m_points.empty(); }
    float length() const { return m_cumulative.empty() ? 0.0f : m_cumulative.back(); }
    /// Distance along the path of point i.
    float distanceAt(size_t i) const { return m_cumulative[i]; }

    /// The position at a distance along the path (clamped to its ends), and the index of the segment.
    Vec3 pointAt(float distance, size_t* segment = nullptr) const;
    /// The distance along the path nearest to `p`, searching segments from `fromSegment` onwards up to
    /// `window` metres ahead (so a path that crosses itself is followed in order).
    float project(const Vec3& p, size_t fromSegment, float window, size_t* segment = nullptr) const;

    /// Lowers speed limits so that a vehicle braking at `decel` m/s² can meet each one, and stops at
    /// every change of direction and at the end.
    void planSpeeds(float decel);
    /// The speed limit at a distance along the path (the lower of its segment's two ends).
    float speedLimitAt(float distance) const;

private:
    std::vector<PathPoint> m_points;
    std::vector<float> m_cumulative;
};

/// Adds speed limits from the path's bends: v = sqrt(lateralAccel * radius), capped at `maxSpeed`.
void limitSpeedsForBends(std::vector<PathPoint>& points, float lateralAccel, float maxSpeed);

/// Inserts points so that no segment is longer than `spacing` metres.
std::vector<PathPoint> densify(const std::vector<PathPoint>& points, float spacing);

} // namespace hh
