// The fuel-sharing, refuelling, food-truck and cargo-plane missions of the gameplay scene: each kind's
// layout ("missionSetup" in levels.json), read and checked with errors naming the file, the level and
// the field, and the builder that makes the mission's objects under the level.
#pragma once

#include "platform/core/math.h"
#include "scenes/content.h"
#include "scenes/content_reader.h"

#include <string>
#include <vector>

namespace hh {

class Level;
class Scene;
class SceneObject;

struct FuelSharingSetup {
    GroundPose friendly;          // where the friendly tanker waits
    std::vector<Vec3> route;      // the points it drives through, in order
    float maxDistance = 36.0f;    // metres between the trucks at which the hose breaks
    float speed = 7.0f;           // the tanker's speed, m/s
};

struct RefuelSetup {
    std::vector<GroundPose> tanks; // where the player stops at each tank (on the lane), in order
    float fillSeconds = 4.0f;      // holding the button this long fills a tank
};

struct Walkway {
    Vec3 from{0.0f}, to{0.0f}; // a pedestrian walks it back and forth, yawning, running... on the way
};

struct FoodTruckSetup {
    std::vector<GroundPose> stalls; // where the truck serves at each stall (on the lane), in order
    int customers = 2;              // candidates waiting at each stall, one chosen
    std::vector<Walkway> walkways;
};

struct CargoPlaneSetup {
    GroundPose plane; // where the plane stands after landing (its rear door faces away from its nose)
};

FuelSharingSetup readFuelSharingSetup(const JsonField& setup);
/// The tanker's way: from where it waits through its route, corners rounded (radius `radius` m) so
/// that it turns as a truck does.
std::vector<Vec3> tankerPath(const FuelSharingSetup& setup, float radius = 9.0f);
RefuelSetup readRefuelSetup(const JsonField& setup);
FoodTruckSetup readFoodTruckSetup(const JsonField& setup);
CargoPlaneSetup readCargoPlaneSetup(const JsonField& setup);

void checkFuelSharingSetup(const LevelEntry& level, const JsonField& setup);
void checkRefuelSetup(const LevelEntry& level, const JsonField& setup);
void checkFoodTruckSetup(const LevelEntry& level, const JsonField& setup);
void checkCargoPlaneSetup(const LevelEntry& level, const JsonField& setup);

/// The level's setup as a field for reading again (it was checked when the content was read).
JsonField missionSetupField(const LevelEntry& level);

void buildFuelSharingMission(Scene& scene, const LevelEntry& entry, Level& level, SceneObject& levelObject);
void buildRefuelMission(Scene& scene, const LevelEntry& entry, Level& level, SceneObject& levelObject);
void buildFoodTruckMission(Scene& scene, const LevelEntry& entry, Level& level, SceneObject& levelObject);
void buildCargoPlaneMission(Scene& scene, const LevelEntry& entry, Level& level, SceneObject& levelObject);

/// A point on the ground, [x, z] or [x, y, z], inside the world's largest bounds.
Vec3 readGroundPoint(const JsonField& point);
GroundPose readGroundPose(const JsonField& pose);

} // namespace hh
