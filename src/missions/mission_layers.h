// The physics layers of the pick-and-drop machines. A destination marker is a thin solid slab that
// nothing but a load's trigger meets, so a vehicle drives through it and a carried load is seen to
// arrive (a trigger never meets another trigger); a crane's hook meets nothing but loads.
#pragma once

namespace hh {

class PhysicsWorld;

inline constexpr const char* kLoadLayer = "MissionLoad";
inline constexpr const char* kMarkerLayer = "MissionMarker";
inline constexpr const char* kClawLayer = "MissionClaw";

/// Sets which layers the markers and hooks meet; the same every time it is called.
void setUpMissionLayers(PhysicsWorld& world);

} // namespace hh
