// The town's traffic, built into the city-traffic scene on top of the gameplay scene: road splines
// derived from the road graph, junction nodes, light networks at the main crossings, and the cars.
#pragma once

#include "scenes/content.h"

#include <vector>

namespace hh {

class Scene;
class SceneObject;

/// A run of roads of one kind as one street: the road nodes it passes, in order (a street that comes
/// round to where it began, as the ring road does, ends on its first node again).
struct Street {
    std::vector<int> nodes;
    bool country = false;
    bool closed() const { return nodes.size() > 2 && nodes.front() == nodes.back(); }
};
/// Chains the roads into streets: a town street carries straight on through its junctions; a country
/// road carries straight on too, and round a gentle bend where it meets only one other country road.
std::vector<Street> townStreets(const WorldLayout& world);

/// Cars on each town street (both ways).
inline constexpr int kCarsPerStreet = 6;
/// Metres of country road per car (both ways): the country is emptier than the town, but a stretch
/// of it in view still holds a dozen cars.
inline constexpr float kCountryMetresPerCar = 30.0f;

/// Builds splines, nodes, lights and cars, and the traffic manager that thins them by distance.
SceneObject& buildCityTraffic(Scene& scene, const GameContent& content);

} // namespace hh
