// Models of the fuel, food-truck and cargo-plane missions, built from the scene kit: pedestrians as
// simple articulated figures, the fuel tanker, the food truck's serving hatch, stalls, fuel tanks and
// the cargo plane.
#pragma once

#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace hh {

/// A figure standing on its object's origin, facing +Z: a body pivot with torso, head, arms and legs
/// (arms and legs on pivots at the shoulders and hips). Adds an Animator with the figure's states and
/// the FigurePose that moves the limbs. `variant` picks the clothes.
SceneObject& buildPedestrianFigure(Scene& scene, SceneObject& figure, int variant);
/// A tanker truck (cab, chassis, wheels and a round tank) on `parent`'s origin, facing +Z, about
/// 10 m long.
void buildFuelTanker(Scene& scene, SceneObject& parent);
/// The food truck's dressing added to a vehicle: a serving hatch with its flap and counter on the
/// right side, a striped awning and a sign on the roof. `halfWidth`, `height` and `length` are the
/// body's.
void buildFoodTruckDressing(Scene& scene, SceneObject& vehicle, float halfWidth, float height, float length);
/// A food stall (counter, roof, sign) with its front facing -X.
void buildFoodStall(Scene& scene, SceneObject& parent, int variant);
/// A standing fuel tank with a pump and a hose reel, facing -X (the road).
void buildFuelTank(Scene& scene, SceneObject& parent);
/// A cargo plane standing on its wheels, nose toward +Z, with a rear cargo door; about 40 m long.
/// Returns the door's pivot (its ramp lowers by turning it).
SceneObject& buildCargoPlane(Scene& scene, SceneObject& parent);

} // namespace hh
