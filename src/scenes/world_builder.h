// The game world built from content/world.json: ground, river with bridges, lake, roads with their
// markings and junctions, and the parking lot (the gameplay scene); the town's buildings, trees and
// street furniture (the environment scene).
#pragma once

#include "scenes/content.h"

namespace hh {

class Scene;
class SceneObject;

/// Ground, water, bridges, roads and the parking lot. Returns the root object; the water volumes it
/// makes are tagged "Water" so the level manager can collect them.
SceneObject& buildTerrain(Scene& scene, const GameContent& content);

/// Buildings, trees and street lamps, kept clear of roads, water and the parking lot.
SceneObject& buildTownDressing(Scene& scene, const GameContent& content);

/// Where a road crosses the river: the bridge's centre, and the road's direction there.
struct Crossing {
    Vec3 center{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
    float roadWidth = 10.0f;
};
std::vector<Crossing> riverCrossings(const WorldLayout& world);

/// Shortest distance on the ground from `p` to any road's centre line.
float distanceToRoads(const WorldLayout& world, const Vec3& p);

} // namespace hh
