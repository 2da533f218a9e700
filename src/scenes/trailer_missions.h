// The trailer and car-transporter missions of the gameplay scene: their layouts in levels.json
// ("missionSetup") and the objects a level with one of them gets.
#pragma once

#include "scenes/content.h"
#include "scenes/content_reader.h"

#include <array>

namespace hh {

class Level;
class Scene;
class SceneObject;

/// "Trailer": {"coupling": "auto" | "reverse", "trailer": {"position": [x, z], "yaw": deg}}; the trailer's
/// pose is needed for "reverse" (it waits there to be backed up to), and a coupled one starts on the truck.
struct TrailerSetup {
    bool autoAttach = false;
    GroundPose trailer;
    Vec3 color{0.9f, 0.9f, 0.92f};
};
TrailerSetup readTrailerSetup(const JsonField& setup);

/// "CarTransporter", "CarTransporterTwo": {"carColors": [[r, g, b] x 3]} (optional).
struct TransporterSetup {
    std::array<Vec3, 3> carColors{Vec3(0.8f, 0.12f, 0.1f), Vec3(0.1f, 0.35f, 0.8f), Vec3(0.95f, 0.8f, 0.15f)};
};
TransporterSetup readTransporterSetup(const JsonField& setup);

void checkTrailerSetup(const LevelEntry& level, const JsonField& setup);
void checkTransporterSetup(const LevelEntry& level, const JsonField& setup);

void buildTrailerMission(Scene& scene, const LevelEntry& entry, Level& level, SceneObject& levelObject);
void buildTransporterMission(Scene& scene, const LevelEntry& entry, Level& level, SceneObject& levelObject, bool withDoors);

/// Names of the events the trailer and transporter missions raise and hear.
inline constexpr const char* kTrailerAttachedEvent = "onTrailerAttached";
inline constexpr const char* kDropTrailerEvent = "DropTrailer";

} // namespace hh
