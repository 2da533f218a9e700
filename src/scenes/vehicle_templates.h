// The player vehicles as templates: the vehicle package's body and running gear, dressed with the
// game's lamps, sounds and hit detection. One set for the gameplay scene and a gentler-geared set for
// parking levels, in garage order.
#pragma once

#include "scenes/content.h"

namespace hh {

class Engine;
struct VehicleSpec;

/// The vehicle package's description of a garage vehicle.
VehicleSpec vehicleSpecFor(const VehicleEntry& v, bool forParking);

/// Registers "PlayerVehicles/<id>" and "ParkingVehicles/<id>" for every vehicle of the content.
void registerVehicleTemplates(Engine& engine, const GameContent& content);

} // namespace hh
