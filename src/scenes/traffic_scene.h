// The town's traffic, built into the city-traffic scene on top of the gameplay scene: road splines
// derived from the road graph, junction nodes, light networks at the main crossings, and the cars.
#pragma once

#include "scenes/content.h"

#include <vector>

namespace hh {

class Scene;
class SceneObject;

/// A straight run of town roads as one street: the road nodes it passes, in order.
struct Street {
    std::vector<int> nodes;
};
/// Chains the town's (not country) roads that carry straight on through a junction into streets.
std::vector<Street> townStreets(const WorldLayout& world);

/// Cars on each street (both ways).
inline constexpr int kCarsPerStreet = 6;

/// Builds splines, nodes, lights and cars, and the traffic manager that thins them by distance.
SceneObject& buildCityTraffic(Scene& scene, const GameContent& content);

} // namespace hh
