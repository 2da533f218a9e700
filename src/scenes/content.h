// The game's content as the scene builders use it: the level list, the player vehicles and the world
// layout, read from content/*.json and checked before any scene is built.
#pragma once

#include "platform/core/math.h"
#include "progress/game_types.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hh {

struct GroundPose {
    Vec3 position{0.0f};
    float yaw = 0.0f; // degrees about the vertical axis; 0 faces +Z
};

struct CameraPose {
    Vec3 position{0.0f};
    float yaw = 0.0f;
    float pitch = 0.0f;
};

/// Something a level places in the world while it is played.
struct LevelObject {
    enum class Kind { Cone, Barrier, ParkedCar, Crate, Water, Wall, Bollard };
    Kind kind = Kind::Cone;
    Vec3 position{0.0f};
    float yaw = 0.0f;
    Vec3 size{0.0f}; // water and walls: their extent; other kinds have fixed sizes
};

/// A point of the line the bot driver follows where roads cannot guide it (parking courses).
struct GuidePoint {
    Vec3 position{0.0f};
    bool reverse = false; // reach this point driving backwards
};

struct LevelEntry {
    std::string name;
    ModeType mode = ModeType::Career;
    GroundPose start;
    GroundPose destination;
    std::vector<Vec3> checkpoints;
    std::vector<LevelObject> objects;
    bool toLoadTraffic = false;
    bool toShowAds = true;
    int hitsAllowed = 0;
    std::optional<CameraPose> introCamera; // a fixed pose for the start camera
    bool evening = false; // played at dusk: a low orange sun, a darker sky, the street lamps lit
    // Parking bays.
    bool reverseParking = false;
    bool angleCheck = false;
    bool speedCheck = true;
    std::vector<GuidePoint> guide;
    // Missions.
    std::string mission = "none"; // what the level asks of the player beyond driving (see missionKinds())
    /// Ids of the garage vehicles that can play the level; every vehicle when the file names none.
    std::vector<std::string> vehicles;
    /// The mission's own layout, checked when the content is read (see checkMissionSetup()).
    nlohmann::json missionSetup = nlohmann::json::object();
    /// Shown on the heads-up display when the level starts (empty: none).
    std::string instructions;

    bool playableWith(const std::string& vehicleId) const;
};

/// A course of the portrait parking game (content/portrait_levels.json).
struct PortraitLevelEntry {
    std::string name;
    GroundPose start;
    GroundPose destination;
    /// Every obstacle placed (rows already spread out); walls carry their size.
    std::vector<LevelObject> obstacles;
    /// The line the bot driver follows from the start to the pad.
    std::vector<Vec3> guide;
};

struct VehicleEntry {
    std::string id;   // template name suffix: "PlayerVehicles/<id>"
    std::string name; // shown in the garage
    int price = 0;
    std::string kind; // "bus" or "truck"
    // Handling.
    float massKg = 12000.0f;
    float length = 12.0f;
    float width = 2.55f;
    float height = 3.2f;
    float wheelbase = 6.0f;
    float maxSpeedKmh = 80.0f;
    float engineTorque = 850.0f; // N·m at the top of the engine's curve
    float maxSteerDeg = 38.0f;
    float brakeDeceleration = 6.0f; // m/s² at full brake
    Vec3 color{0.9f, 0.7f, 0.1f};
};

struct RoadNode {
    std::string id;
    Vec3 position{0.0f};
};

struct Road {
    int from = 0; // node indexes
    int to = 0;
    float width = 10.0f;
    bool country = false; // a country road: no kerbs, verges instead of pavements
};

struct WorldLayout {
    Vec2 boundsMin{-900.0f}, boundsMax{900.0f};
    std::vector<RoadNode> nodes;
    std::vector<Road> roads;
    std::vector<Vec3> riverPath;
    float riverWidth = 40.0f;
    struct Lake {
        Vec3 center{0.0f};
        float radius = 50.0f;
    };
    std::vector<Lake> lakes;
    Vec2 parkingLotMin{0.0f}, parkingLotMax{0.0f};
    Vec2 townMin{0.0f}, townMax{0.0f};
    int townSeed = 1;

    bool inside(const Vec3& p) const {
        return p.x >= boundsMin.x && p.x <= boundsMax.x && p.z >= boundsMin.y && p.z <= boundsMax.y;
    }
};

struct GameContent {
    std::filesystem::path dir;
    std::vector<LevelEntry> levels;
    LevelEntry freeRoam;
    std::vector<VehicleEntry> vehicles;
    WorldLayout world;
    std::vector<PortraitLevelEntry> portraitLevels;
    /// The town's traffic comes with the environment scene (benchmarks compare a town without it).
    bool townTraffic = true;
};

/// The content folder shipped with the game (next to the program, or the source tree's).
std::filesystem::path defaultContentDir();

/// Reads and checks every content file of `dir`; throws ContentError naming file, entry and field.
GameContent loadContent(const std::filesystem::path& dir);

/// The texts of the three content files.
struct ContentTexts {
    std::string world, levels, vehicles;
    std::string portraitLevels; // empty: a content folder without portrait courses
};
/// Checks content already in memory; errors name the files as if they were in `dir`.
GameContent parseContent(const ContentTexts& texts, const std::filesystem::path& dir);

} // namespace hh
