// RoadPieceShape: the centre line of a road-set piece (straight, or a bend of constant radius) in the
// piece's own frame, so that drivers and builders can go between road coordinates (distance along,
// offset to the right) and the world.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

class RoadPieceShape : public Component {
public:
    float length = 200.0f;
    /// Degrees the road turns to the right over its length (0 straight).
    float turnDegrees = 0.0f;

    /// Local point at distance `s` along and `lateral` metres to the right of the centre line.
    Vec3 localPoint(float s, float lateral) const;
    /// Local direction of travel at `s`.
    Vec3 localHeading(float s) const;
    Vec3 worldPoint(float s, float lateral) const;
    Vec3 worldHeading(float s) const;
    /// Road coordinates of a world point: x distance along, y offset to the right.
    Vec2 project(const Vec3& world) const;
};

} // namespace hh
