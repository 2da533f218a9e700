// The town's traffic car models: several sizes and colours built from the shape kit, each with the
// parts a spline traffic car binds by name (wheels, look-ahead ray points, lamps).
#pragma once

#include "platform/core/math.h"

namespace hh {

class Scene;
class SceneObject;

/// How many car models there are.
int trafficCarModelCount();
/// Builds car model `model` (0 .. count - 1) in `colour` under `parent`, with a kinematic body and a
/// collider; the caller adds its follower and behaviour.
SceneObject& buildTrafficCarBody(Scene& scene, SceneObject& parent, int model, const Vec3& colour);

} // namespace hh
