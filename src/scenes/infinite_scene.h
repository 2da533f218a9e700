// The infinite drive (scene 3): the road-set piece templates of the four environments
// ("RoadSetsTemplates/{Desert|Forest|City|Snow}/RoadSetStart" and "RoadSet0".."RoadSet4") and the
// scene that chains them ahead of the player, with the highway's traffic, score and controls.
#pragma once

#include <string>

namespace hh {

class Engine;
class Scene;
struct GameContent;

/// Road geometry the pieces share (piece frame: +Z along the road, +X to the right).
namespace highway {
inline constexpr float kPieceLength = 200.0f;
inline constexpr int kPathPoints = 91;
/// Lane centres, metres right of the piece's centre line: the player's way and the oncoming one.
inline constexpr float kForwardInner = 1.3f, kForwardOuter = 4.8f;
inline constexpr float kOncomingInner = -2.9f, kOncomingOuter = -6.4f;
inline constexpr float kExitAt = 40.0f;      // the exit trigger, this far into a piece
inline constexpr float kBendDegrees = 15.0f; // the bend turns right this much
inline constexpr float kJunctionAt = 100.0f; // the crossing of a junction piece
inline constexpr float kStopLine = 86.0f;    // where the player's way stops for red
} // namespace highway

/// Registers the road-set templates of every environment and the highway vehicles.
void registerInfiniteTemplates(Engine& engine);
void buildInfiniteScene(Scene& scene, const GameContent& content);

} // namespace hh
