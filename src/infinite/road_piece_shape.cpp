/*
 * Works out points and headings on a piece that runs straight along local z or bends along a
 * circular arc, then uses the piece's transform to place them in the world.
 */
#include "infinite/road_piece_shape.h"

#include "platform/core/transform.h"

#include <cmath>

namespace hh {

namespace {
constexpr float kDeg = 3.14159265f / 180.0f;
}

Vec3 RoadPieceShape::localPoint(float s, float lateral) const {
    // A turn near zero has no finite radius, so it is handled before the division below.
    if (std::fabs(turnDegrees) < 1e-3f) return {lateral, 0.0f, s};
    const float k = turnDegrees * kDeg / length; // curvature, right positive
    // A 90 degree bend of length 200 gives R of about 127.3, so s = 200 lands at x = z = 127.3.
    const float R = 1.0f / k;
    const float th = k * s;
    const Vec3 c{R * (1.0f - std::cos(th)), 0.0f, R * std::sin(th)};
    const Vec3 n{std::cos(th), 0.0f, -std::sin(th)};
    return c + n * lateral;
}

Vec3 RoadPieceShape::localHeading(float s) const {
    const float th = turnDegrees * kDeg * s / length;
    return {std::sin(th), 0.0f, std::cos(th)};
}

Vec3 RoadPieceShape::worldPoint(float s, float lateral) const { return transform().transformPoint(localPoint(s, lateral)); }
Vec3 RoadPieceShape::worldHeading(float s) const { return transform().transformDirection(localHeading(s)); }

Vec2 RoadPieceShape::project(const Vec3& world) const {
    const Vec3 p = transform().inverseTransformPoint(world);
    if (std::fabs(turnDegrees) < 1e-3f) return {p.z, p.x};
    const float k = turnDegrees * kDeg / length;
    const float R = 1.0f / k;
    const float th = std::atan2(p.z, R - p.x);
    const float dist = std::sqrt((R - p.x) * (R - p.x) + p.z * p.z);
    return {th * R, R - dist};
}

} // namespace hh
