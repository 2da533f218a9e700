// The town's street furniture and the parking lot's surroundings, built from the shape kit with shared
// materials and as few objects as will read: zebra crossings and stop lines at the light-controlled
// crossings, bus stops where career routes start and end, road signs, benches and bins, street trees,
// a fence round the lake, and parked cars in painted bays, trees and a depot round the parking lot.
#pragma once

namespace hh {

class Scene;
class SceneObject;
struct GameContent;

/// The town's part (the environment scene), under `root`. Looks only.
void buildStreetDressing(Scene& scene, SceneObject& root, const GameContent& content);

/// The parking lot's part (the gameplay scene, which every level has), under `root`. The parked cars
/// and the depot's sheds are solid; they stand where no course, route or the slalom goes.
void buildLotSurroundings(Scene& scene, SceneObject& root, const GameContent& content);

} // namespace hh
