// The highway's waypoint traffic: sixteen vehicles of several kinds and sizes (cars, vans, pickups,
// buses, lorries) as the templates "VehicleTemplates/veh1" to "veh16", each with the behaviour of a
// waypoint traffic car and the parts it binds by name (wheels, look-ahead points, lamps).
#pragma once

namespace hh {

class Engine;

inline constexpr int kHighwayVehicleCount = 16;
void registerHighwayVehicleTemplates(Engine& engine);

} // namespace hh
