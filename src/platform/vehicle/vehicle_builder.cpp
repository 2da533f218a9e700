/*
 * Builds a vehicle or trailer as a root object with child parts, from a spec of plain figures. The
 * spec functions supply the figures; buildVehicle() and buildTrailer() copy them into the rigid
 * body and the controller or trailer component, then add boxes, wheels and markers through the
 * same helpers. A wheel exists twice, as a setup in the component's list and as a child of the
 * same name that shows it. Positions are in the root's frame, with the ground at height zero and
 * the front towards positive z. trailerOffset() then tells where a trailer belongs behind its
 * truck.
 */
#include "platform/vehicle/vehicle_builder.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_trailer.h"

#include <algorithm>

namespace hh {

namespace {

constexpr float kAirDensity = 1.2f;
const Vec3 kTyreColor{0.08f, 0.08f, 0.08f};
const Vec3 kSteelColor{0.35f, 0.35f, 0.38f};

void paint(MeshRenderer& r, const Vec3& color) {
    Material m;
    m.name = "Paint";
    m.color = Vec4(color, 1.0f);
    r.setOwnMaterial(m);
}

// The centre is given in the root's frame. A part that is not solid gets neither collider nor tag
// and is only drawn. The returned object lets the caller reach the collider afterwards.
SceneObject& addPart(SceneObject& root, const std::string& name, const Vec3& size, const Vec3& center,
                     const Vec3& color, bool solid, const std::string& tag, const std::string& layer) {
    SceneObject& o = root.scene().createObject(name, &root);
    o.setLayer(layer);
    o.transform().setLocalPosition(center);
    if (solid) {
        o.tag = tag;
        o.addComponent<BoxCollider>(size);
    }
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.shape = MeshShape::Box;
    r.size = size;
    paint(r, color);
    return o;
}

void addWheelVisual(SceneObject& root, const WheelSetup& w, const std::string& layer) {
    SceneObject& o = root.scene().createObject(w.name, &root);
    o.setLayer(layer);
    o.transform().setLocalPosition(w.position);
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.shape = MeshShape::Cylinder;
    // The cylinder's axis runs along x, so the width goes there and the diameter into y and z:
    // radius 0.5 and width 0.35 give 0.35 by 1 by 1.
    r.size = Vec3(w.width, 2.0f * w.radius, 2.0f * w.radius);
    paint(r, kTyreColor);
}

// The marker takes the root's layer, so the root's layer must be set before this is called.
void addMarker(SceneObject& root, const std::string& name, const Vec3& position, float yaw = 0.0f) {
    SceneObject& o = root.scene().createObject(name, &root);
    o.setLayer(root.layer());
    o.transform().setLocalPosition(position);
    o.transform().setLocalEulerAngles({0.0f, yaw, 0.0f});
}

// Fills in only the geometry; the caller sets what the wheel does, such as steering, driving or
// holding the handbrake.
WheelSetup wheelAt(const std::string& name, float x, float z, float radius, float width, float springLength,
                   float travel) {
    WheelSetup w;
    w.name = name;
    // Placed so that the springs, settled under the body's weight, leave the root on the ground.
    w.position = {x, radius - WheelSet::kStaticSag, z};
    w.radius = radius;
    w.width = width;
    w.suspensionLength = springLength;
    w.suspensionTravel = travel;
    return w;
}

// "Front", "Rear", then "Rear2", "Rear3" for further axles.
std::string axleName(int axle) {
    if (axle == 0) return "Front";
    return axle == 1 ? "Rear" : "Rear" + std::to_string(axle);
}

} // namespace

// Figures not set here keep the VehicleSpec defaults, among them the tag and layer, the wheel
// width and the brake deceleration. The cab length and hitch stay zero, so the bus gets a body
// over its whole length and no fifth wheel.
VehicleSpec busSpec() {
    VehicleSpec s;
    s.name = "Bus";
    s.mass = 12000.0f;
    s.width = 2.55f;
    s.height = 3.2f;
    s.length = 12.0f;
    s.groundClearance = 0.35f;
    s.chassisHeight = 0.8f;
    s.axles = 2;
    s.frontAxleZ = 3.3f;
    s.wheelbase = 6.0f;
    s.track = 2.1f;
    s.wheelRadius = 0.5f;
    s.drivetrain.maxTorque = 800.0f;
    s.drivetrain.gearRatios = {3.4f, 2.0f, 1.4f, 1.0f, 0.8f, 0.65f};
    s.drivetrain.reverseRatio = 3.6f;
    s.drivetrain.finalDrive = 4.9f;
    s.maxSpeed = 90.0f;
    s.reverseSpeedLimit = 20.0f;
    s.maxSteerAngle = 31.0f;
    s.highSpeedSteerAngle = 7.0f;
    s.frontalArea = 2.55f * 3.2f;
    s.dragCoefficient = 0.65f;
    s.centerOfMassHeight = 0.9f;
    s.centerOfMassZ = -0.3f;
    s.color = {0.95f, 0.75f, 0.1f};
    return s;
}

// The chassis tops out at 0.45 + 0.55 = 1.0 m, which leaves a cab 2.7 m high. The cab length makes
// buildVehicle() put up a cab instead of a full body.
VehicleSpec truckSpec() {
    VehicleSpec s;
    s.name = "Truck";
    s.mass = 8000.0f;
    s.width = 2.5f;
    s.height = 3.7f;
    s.length = 6.4f;
    s.groundClearance = 0.45f;
    s.chassisHeight = 0.55f;
    s.cabLength = 2.4f;
    s.axles = 3;
    s.frontAxleZ = 2.0f;
    s.wheelbase = 4.5f;
    s.rearAxleSpacing = 1.35f;
    s.track = 2.05f;
    s.wheelRadius = 0.52f;
    s.wheelWidth = 0.4f;
    s.drivetrain.maxTorque = 2100.0f;
    s.drivetrain.idleRpm = 600.0f;
    s.drivetrain.peakTorqueRpm = 1100.0f;
    s.drivetrain.maxRpm = 2100.0f;
    // The shift points must lie further apart than the widest gear step. From 7.0 to 4.4, 1800 rpm
    // falls to about 1131, still above 950, so an upshift does not call for a downshift at once.
    s.drivetrain.shiftUpRpm = 1800.0f;
    s.drivetrain.shiftDownRpm = 950.0f;
    s.drivetrain.gearRatios = {7.0f, 4.4f, 2.8f, 1.8f, 1.25f, 1.0f};
    s.drivetrain.reverseRatio = 7.5f;
    s.drivetrain.finalDrive = 3.2f;
    s.drivetrain.engineBrakeTorque = 400.0f;
    s.maxSpeed = 90.0f;
    s.reverseSpeedLimit = 15.0f;
    s.maxSteerAngle = 38.0f;
    s.highSpeedSteerAngle = 7.0f;
    s.brakeDeceleration = 6.5f;
    s.frontalArea = 2.5f * 3.7f;
    s.dragCoefficient = 0.7f;
    s.centerOfMassHeight = 1.0f;
    s.centerOfMassZ = 0.6f;
    // The height equals that of the default trailer's kingpin, so a coupled trailer stands level
    // with the truck.
    s.hitch = {0.0f, 1.25f, -2.2f};
    s.color = {0.75f, 0.1f, 0.1f};
    return s;
}

// The default member values of TrailerSpec are the box trailer itself, so changing them changes
// this trailer.
TrailerSpec trailerSpec() { return TrailerSpec{}; }

SceneObject& buildVehicle(Scene& scene, const VehicleSpec& spec, SceneObject* parent) {
    // Everything wakes together, so the controller finds its wheels and centre of mass in place.
    Engine::ConstructionScope scope(scene.engine());
    SceneObject& root = scene.createObject(spec.name, parent);
    root.tag = spec.tag;
    root.setLayer(spec.layer);
    // The controller looks for this body on its own object when it wakes, and cannot drive without
    // it.
    root.addComponent<RigidBody>(spec.mass);

    VehicleController& vc = root.addComponent<VehicleController>();
    vc.drivetrain = spec.drivetrain;
    vc.maxSpeed = spec.maxSpeed;
    vc.reverseSpeedLimit = spec.reverseSpeedLimit;
    vc.maxSteerAngle = spec.maxSteerAngle;
    vc.highSpeedSteerAngle = spec.highSpeedSteerAngle;
    // Force is mass times the wanted deceleration: the bus gets 12000 * 6 = 72000 N, shared out
    // over its wheels by the controller. The handbrake gets 60 % of that.
    vc.brakeForce = spec.mass * spec.brakeDeceleration;
    vc.handbrakeForce = spec.mass * spec.brakeDeceleration * 0.6f;
    // The constant part of the drag formula, which the controller multiplies by the square of the
    // speed. For the bus it is about 3.18, or some 1990 N at 25 m/s.
    vc.aeroDrag = 0.5f * kAirDensity * spec.dragCoefficient * spec.frontalArea;
    vc.hitchPoint = spec.hitch;

    // Colliders: a heavy low chassis, and the body or cab above it.
    const float chassisTop = spec.groundClearance + spec.chassisHeight;
    addPart(root, "Chassis", {spec.width, spec.chassisHeight, spec.length},
            {0.0f, spec.groundClearance + spec.chassisHeight * 0.5f, 0.0f}, kSteelColor, true, spec.tag, spec.layer);
    // A height at or below the chassis top still gives a thin box rather than one of zero or
    // negative size.
    const float upper = std::max(spec.height - chassisTop, 0.1f);
    if (spec.cabLength > 0.0f) {
        addPart(root, "Cab", {spec.width, upper, spec.cabLength},
                {0.0f, chassisTop + upper * 0.5f, spec.length * 0.5f - spec.cabLength * 0.5f}, spec.color, true, spec.tag,
                spec.layer);
    } else {
        addPart(root, "Body", {spec.width, upper, spec.length}, {0.0f, chassisTop + upper * 0.5f, 0.0f}, spec.color, true,
                spec.tag, spec.layer);
    }
    // The plate is 0.1 m thick and lowered by half of that, so its top lies at the hitch. It is
    // not solid and so cannot push against the trailer above it.
    if (spec.hitch != Vec3(0.0f)) {
        addPart(root, "FifthWheel", {1.2f, 0.1f, 1.2f}, spec.hitch - Vec3(0.0f, 0.05f, 0.0f), kSteelColor, false, spec.tag,
                spec.layer);
    }

    // Wheels: the first axle steers, the others drive and hold the handbrake.
    const int axles = std::max(spec.axles, 2);
    const int rear = axles - 1;
    const float rearMiddle = spec.frontAxleZ - spec.wheelbase;
    for (int a = 0; a < axles; ++a) {
        // Spreads the rear axles evenly about their middle, foremost first. The truck's middle is
        // 2.0 - 4.5 = -2.5, which puts its two rear axles at -1.825 and -3.175.
        const float z = a == 0 ? spec.frontAxleZ
                               : rearMiddle + (static_cast<float>(rear - 1) * 0.5f - static_cast<float>(a - 1)) * spec.rearAxleSpacing;
        for (int side = 0; side < 2; ++side) {
            const float x = (side == 0 ? -0.5f : 0.5f) * spec.track;
            WheelSetup w = wheelAt("Wheel_" + axleName(a) + (side == 0 ? "_L" : "_R"), x, z, spec.wheelRadius,
                                   spec.wheelWidth, spec.suspensionLength, spec.suspensionTravel);
            w.steer = a == 0;
            w.drive = a > 0;
            w.handbrake = a > 0;
            // Weight moves forward under braking: the front wheels take more of it.
            w.brakeShare = a == 0 ? 1.3f : 1.0f;
            // The controller makes its wheel set once from this list and then addresses both by
            // the same index, so the list must be complete and in its final order before that.
            vc.wheels.push_back(w);
            addWheelVisual(root, w, spec.layer);
        }
    }

    // The ray points sit 5 cm ahead of the front face, so that rays start outside the vehicle's
    // own boxes. The outer two are turned 5 degrees outwards.
    const float front = spec.length * 0.5f + 0.05f;
    const float side = spec.width * 0.5f - 0.2f;
    addMarker(root, "RaycastPoint_Center", {0.0f, 1.0f, front});
    addMarker(root, "RaycastPoint_Right", {side, 1.0f, front}, 5.0f);
    addMarker(root, "RaycastPoint_Left", {-side, 1.0f, front}, -5.0f);
    // The controller finds this child by its name and copies its position into the body, which is
    // how the spec's centre of mass takes effect.
    addMarker(root, "COM", {0.0f, spec.centerOfMassHeight, spec.centerOfMassZ});
    return root;
}

SceneObject& buildTrailer(Scene& scene, const TrailerSpec& spec, SceneObject* parent) {
    Engine::ConstructionScope scope(scene.engine());
    SceneObject& root = scene.createObject(spec.name, parent);
    root.tag = spec.tag;
    root.setLayer(spec.layer);
    RigidBody& body = root.addComponent<RigidBody>(spec.mass);
    // Set on the body directly, unlike for a vehicle; the marker at the end repeats it.
    body.centerOfMass = {0.0f, spec.centerOfMassHeight, spec.centerOfMassZ};
    VehicleTrailer& trailer = root.addComponent<VehicleTrailer>();
    trailer.hitchPoint = spec.kingpin;
    trailer.brakeForce = spec.mass * spec.brakeDeceleration;

    const float boxHeight = spec.height - spec.floorHeight;
    addPart(root, "Box", {spec.width, boxHeight, spec.length}, {0.0f, spec.floorHeight + boxHeight * 0.5f, 0.0f}, spec.color,
            true, spec.tag, spec.layer);
    // The legs end 5 cm above the ground, so they clear it while the trailer rides at its normal
    // height. With the default floor they are 1.25 m high.
    const float legHeight = spec.floorHeight - 0.05f;
    SceneObject& legs = addPart(root, "LandingGear", {spec.width - 0.5f, legHeight, 0.3f},
                                {0.0f, 0.05f + legHeight * 0.5f, spec.kingpin.z - 1.5f}, kSteelColor, true, spec.tag, spec.layer);
    // Null unless the part was added as solid, since that is what gives it a collider.
    trailer.landingGear = legs.getComponent<Collider>();

    for (int a = 0; a < spec.axles; ++a) {
        // The default three axles land at -3.49, -4.8 and -6.11. No minimum applies here: zero
        // axles give a trailer without wheels.
        const float z = spec.rearAxlesZ + (static_cast<float>(spec.axles - 1) * 0.5f - static_cast<float>(a)) * spec.axleSpacing;
        for (int side = 0; side < 2; ++side) {
            const float x = (side == 0 ? -0.5f : 0.5f) * spec.track;
            // There is no front axle to count, so the first is "Rear" and the second "Rear2", the
            // same names a vehicle's rear axles get.
            const std::string axle = a == 0 ? "Rear" : "Rear" + std::to_string(a + 1);
            WheelSetup w = wheelAt("Wheel_" + axle + (side == 0 ? "_L" : "_R"), x, z, spec.wheelRadius, spec.wheelWidth,
                                   spec.suspensionLength, spec.suspensionTravel);
            w.handbrake = true;
            trailer.wheels.push_back(w);
            addWheelVisual(root, w, spec.layer);
        }
    }
    addMarker(root, "COM", body.centerOfMass);
    return root;
}

// Holds while both frames point the same way. The default pair gives (0, 0, -7.7).
Vec3 trailerOffset(const VehicleSpec& truck, const TrailerSpec& trailer) { return truck.hitch - trailer.kingpin; }

} // namespace hh
