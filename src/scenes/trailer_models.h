// Models of the trailer and transporter missions: a centre-axle box trailer on a drawbar, a two-deck
// car transporter (open, or enclosed with rear doors) whose ramps are real colliders, and the small
// cars that are driven up onto it. Each is a physical object; the mission builders wire them.
#pragma once

#include "platform/core/math.h"

#include <array>
#include <string>
#include <vector>

namespace hh {

class Scene;
class SceneObject;
class TransporterRig;
class Transform;
class VehicleTrailer;

/// Where a truck's towing jaw sits, in its own frame: low at the middle of its rear.
Vec3 truckTowHitch(float truckLength);

struct TrailerModel {
    SceneObject* root = nullptr;
    VehicleTrailer* trailer = nullptr;
    /// The trigger round the drawbar's eye that the truck backs into.
    SceneObject* coupling = nullptr;
};

/// A box trailer on two centre axles with a drawbar, tagged "Trailer".
TrailerModel buildBoxTrailer(Scene& scene, const std::string& name, SceneObject* parent, const Vec3& color);

struct TransporterModel {
    TrailerModel rig;
    TransporterRig* parts = nullptr;
    /// The cars' places: first and second on the top deck (the second on its tilting rear), third below.
    std::array<SceneObject*, 3> slots{};
    /// Each car's guide strips from the ground to its slot (three each).
    std::array<std::vector<SceneObject*>, 3> tracks;
    /// Where each car is driven from to go straight up to its slot, in the transporter's frame.
    static Vec3 approach(int car);
    /// Its slot, in the transporter's frame, with the top deck closed.
    static Vec3 slotPosition(int car);
};

/// A two-deck car transporter trailer; `enclosed` adds walls, a roof and rear doors.
TransporterModel buildCarTransporter(Scene& scene, const std::string& name, SceneObject* parent, bool enclosed);

/// A small drivable car (tagged "Player" on its chassis) with a ShiftToCar that keeps it inert until a
/// mission hands it over.
SceneObject& buildLoadCar(Scene& scene, const std::string& name, SceneObject* parent, const Vec3& color);

} // namespace hh
