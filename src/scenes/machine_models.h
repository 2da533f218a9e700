// The pick-and-drop machines and their loads built from the scene kit: the forklift (a small vehicle
// with a mast and forks that are its claw), the stationary crane (tower, turning jib, trolley, rope and
// hook), pallets and containers with their trigger volumes, and the destination markers.
#pragma once

#include "platform/core/math.h"

namespace hh {

class Engine;
class Scene;
class SceneObject;
class Transform;

inline constexpr const char* kForkliftTemplate = "MissionVehicles/Forklift";

/// Registers the forklift's template ("MissionVehicles/Forklift").
void registerMachineTemplates(Engine& engine);

/// The parts of a built crane that its controller moves.
struct CraneParts {
    SceneObject* root = nullptr;
    Transform* jib = nullptr;     // turns about its own z axis, which points up
    Transform* trolley = nullptr; // runs along its local z axis, out along the jib
    Transform* rope = nullptr;    // its length is its local y scale
    Transform* hook = nullptr;    // the claw ("craneHook")
    float jibHeight = 0.0f;       // the trolley's height above the crane's foot
};

inline constexpr float kCraneJibHeight = 18.0f;
inline constexpr float kCraneNearLimit = 4.0f;
inline constexpr float kCraneFarLimit = 22.0f;
inline constexpr float kCraneRopeUp = 2.0f;
inline constexpr float kCraneRopeDown = 16.5f;
inline constexpr float kCraneHookGap = 0.4f;

CraneParts buildStaticCrane(Scene& s, SceneObject& parent, const Vec3& position, float yaw);

/// A pallet with a crate on it; its origin is under the middle of the pallet.
SceneObject& buildPallet(Scene& s, SceneObject& parent, const Vec3& position, float yaw, int look);
/// A shipping container; its origin is the middle of its roof, where the hook takes it.
SceneObject& buildContainer(Scene& s, SceneObject& parent, const Vec3& position, float yaw, int look);
inline constexpr float kContainerHeight = 2.6f;

/// A glowing pad on the ground that takes one load: tagged `tag`, drawn by its own mesh renderer, with a
/// slab that only loads meet (`reach` high).
SceneObject& buildDropMarker(Scene& s, SceneObject& parent, const Vec3& position, float yaw, const Vec2& size, float reach,
                             const char* tag);

} // namespace hh
