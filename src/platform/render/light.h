// Light: a lamp of the scene (the sun, street lights, a vehicle's head and brake lamps).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
public:
    LightType type = LightType::Point;
    Vec3 color{1.0f};
    float intensity = 1.0f;
    /// Reach of point and spot lights in metres.
    float range = 10.0f;
    /// Full cone angle of a spot light in degrees.
    float spotAngle = 60.0f;
    bool castShadows = false;
};

} // namespace hh
