// Builds drivable vehicles and trailers from a few figures: a root with its RigidBody, low compound
// box colliders, the controller with its engine, gearbox and wheels, the named wheel, ray-point and
// "COM" children, and simple box and cylinder visuals. The game registers its templates from these.
#pragma once

#include "platform/core/math.h"
#include "platform/vehicle/drivetrain.h"

#include <string>
#include <vector>

namespace hh {

class Scene;
class SceneObject;

struct VehicleSpec {
    std::string name = "Vehicle";
    std::string tag = "Untagged";
    std::string layer = "Default";
    float mass = 12000.0f; // kilograms

    // Body, in metres. The root's origin is on the ground under the middle of the vehicle.
    float width = 2.55f;
    float height = 3.2f;
    float length = 12.0f;
    float groundClearance = 0.35f;
    /// The heavy low box (frame, engine, tanks) the rest sits on.
    float chassisHeight = 0.8f;
    /// A cab of this length at the front instead of a body over the whole length (trucks).
    float cabLength = 0.0f;

    // Running gear. The first axle steers; the others are driven and carry the handbrake.
    int axles = 2;
    float frontAxleZ = 3.3f;      // from the middle, forwards
    float wheelbase = 6.0f;       // front axle to the middle of the rear axles
    float rearAxleSpacing = 1.35f; // between rear axles when there are several
    float track = 2.1f;           // between the left and right wheel centres
    float wheelRadius = 0.5f;
    float wheelWidth = 0.35f;
    float suspensionLength = 0.3f;
    float suspensionTravel = 0.2f;

    // Engine and gearbox.
    DrivetrainSpec drivetrain;
    float maxSpeed = 90.0f;         // km/h
    float reverseSpeedLimit = 20.0f; // km/h
    float maxSteerAngle = 36.0f;    // degrees at walking pace
    float highSpeedSteerAngle = 7.0f;
    float brakeDeceleration = 6.0f; // m/s^2 the brakes give at full pedal
    float frontalArea = 8.0f;       // m^2
    float dragCoefficient = 0.65f;

    /// Centre of mass above the ground and along the length.
    float centerOfMassHeight = 0.9f;
    float centerOfMassZ = 0.0f;

    /// A fifth wheel for a semi-trailer's kingpin (trucks); zero for none.
    Vec3 hitch{0.0f};

    Vec3 color{0.9f, 0.75f, 0.1f};
};

struct TrailerSpec {
    std::string name = "Trailer";
    std::string tag = "Trailer";
    std::string layer = "Default";
    float mass = 7000.0f;
    float width = 2.5f;
    float height = 4.0f;
    float length = 13.0f;
    /// Underside of the box, just above the truck's fifth wheel.
    float floorHeight = 1.3f;
    int axles = 3;
    float rearAxlesZ = -4.8f; // middle of the rear axle group, from the middle of the trailer
    float axleSpacing = 1.31f;
    float track = 2.05f;
    float wheelRadius = 0.5f;
    float wheelWidth = 0.35f;
    float suspensionLength = 0.3f;
    float suspensionTravel = 0.2f;
    /// The kingpin, in the trailer's frame; it turns on the truck's hitch.
    Vec3 kingpin{0.0f, 1.25f, 5.5f};
    float brakeDeceleration = 5.0f;
    float centerOfMassHeight = 1.6f;
    float centerOfMassZ = -0.5f;
    Vec3 color{0.85f, 0.85f, 0.88f};
};

/// A 12 t city bus: two axles, automatic-friendly gearing, 90 km/h.
VehicleSpec busSpec();
/// A tractor unit for semi-trailers: three axles (the rear two driven) and a fifth wheel.
VehicleSpec truckSpec();
/// A three-axle box semi-trailer.
TrailerSpec trailerSpec();

SceneObject& buildVehicle(Scene& scene, const VehicleSpec& spec, SceneObject* parent = nullptr);
SceneObject& buildTrailer(Scene& scene, const TrailerSpec& spec, SceneObject* parent = nullptr);

/// Where a trailer's origin goes, in the truck's frame, for its kingpin to sit on the truck's hitch.
Vec3 trailerOffset(const VehicleSpec& truck, const TrailerSpec& trailer);

} // namespace hh
