/*
 * Turns the vehicle entries of the game content into templates that build a complete player
 * vehicle on demand, one for driving and one for parking. An entry becomes a VehicleSpec,
 * buildVehicle makes the working vehicle from it, and lamps, sounds, bodywork and camera settings
 * are then added to the same root. Positions are local to that root: x to the right, y up from the
 * ground, z towards the front, with the length centred on zero. The dressing steps find Chassis,
 * Body and the Wheel_ children by name, so those names have to match.
 */
#include "scenes/vehicle_templates.h"

#include "gameplay/hit_detect.h"
#include "platform/audio/game_clips.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/light.h"
#include "platform/vehicle/vehicle_builder.h"
#include "platform/vehicle/vehicle_controller.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/trailer_models.h"
#include "vehicle/chase_camera_settings.h"
#include "vehicle/engine_sound.h"
#include "vehicle/light_controller.h"

#include <algorithm>
#include <vector>

namespace hh {

// Fields not set here, such as ground clearance, track and wheel size, keep what busSpec gives
// them, for trucks as well as buses. The front axle lies 18% of the length behind the nose, at
// most 2.6 m: a 12 m vehicle gets 6 - 2.16 = 3.84, while a 16 m one would need 2.88, is held at
// 2.6 and gets 5.4.
VehicleSpec vehicleSpecFor(const VehicleEntry& v, bool forParking) {
    VehicleSpec s = busSpec();
    s.name = v.name;
    s.tag = "Player";
    s.layer = "Drivable";
    s.mass = v.massKg;
    s.width = v.width;
    s.height = v.height;
    s.length = v.length;
    s.wheelbase = v.wheelbase;
    // The front axle sits about a sixth of the length behind the nose.
    s.frontAxleZ = v.length * 0.5f - std::min(2.6f, v.length * 0.18f);
    if (v.kind == "truck") s.cabLength = std::min(2.4f, v.length * 0.3f);
    s.drivetrain.maxTorque = v.engineTorque;
    // Parking caps the speed at 40 km/h but does not raise a slower vehicle: 90 becomes 40, 30
    // stays 30.
    s.maxSpeed = forParking ? std::min(v.maxSpeedKmh, 40.0f) : v.maxSpeedKmh;
    s.maxSteerAngle = v.maxSteerDeg;
    s.brakeDeceleration = v.brakeDeceleration;
    s.color = v.color;
    return s;
}

namespace {

/// A lamp: the glowing lens (switched on and off by the lights) over a dark housing that always shows.
SceneObject& lamp(Scene& s, SceneObject& root, const std::string& name, const Vec3& at, const Vec3& size, Material& on,
                  Material& housing, LightType lightType, const Vec3& lightColor, float range) {
    ShapeSpec h;
    h.size = size;
    h.position = at;
    h.castShadows = false;
    shapeObject(s, name + "Housing", &root, h, housing);
    ShapeSpec lens;
    // One centimetre larger than the housing on every side, so a lit lens covers the housing; with
    // the lens inactive, the housing's unlit colour is what shows.
    lens.size = size + Vec3(0.02f);
    lens.position = at;
    lens.castShadows = false;
    SceneObject& o = shapeObject(s, name, &root, lens, on);
    // A range of zero gives a lens without a Light component. The rear indicators use this, and so
    // do the right-hand brake and reverse lamps, where the left lamp's light serves for the pair.
    if (range > 0.0f) {
        auto& l = o.addComponent<Light>();
        l.type = lightType;
        l.color = lightColor;
        l.range = range;
        l.intensity = lightType == LightType::Spot ? 2.5f : 1.2f;
        l.spotAngle = 55.0f;
    }
    // Lamps start switched off. The Light sits on the lens object, so activating that one object
    // switches both, while the housing stays visible.
    o.setActive(false);
    return o;
}

/// Rims, hubs and nuts on every wheel (they turn with it) and a dark arch over it on the body.
void addRunningGear(Scene& s, SceneObject& root, const VehicleSpec& spec) {
    Engine& e = s.engine();
    Material& rim = material(e, "WheelRim", {0.72f, 0.73f, 0.75f});
    Material& hub = material(e, "WheelHub", {0.3f, 0.3f, 0.32f});
    Material& arch = material(e, "WheelArch", {0.09f, 0.09f, 0.1f});
    // Collected before anything is added: the second loop attaches arches to the root, which
    // changes the child list walked here. Wheels are recognised by their name prefix.
    std::vector<SceneObject*> wheels;
    for (const Transform* t : root.transform().children())
        if (t->sceneObject().name.rfind("Wheel_", 0) == 0) wheels.push_back(&t->sceneObject());
    for (SceneObject* child : wheels) {
        const MeshRenderer* tyre = child->getComponent<MeshRenderer>();
        if (!tyre) continue;
        // A tyre's mesh size holds its width in x and its diameter in y. The parts below stack
        // outwards, the rim 1 cm proud of the tyre on each side, the spoke 1.75 cm and the hub 2.5
        // cm; with equal widths their faces would share a plane and flicker.
        const float d = tyre->size.y;
        const float w = tyre->size.x;
        ShapeSpec r;
        r.shape = MeshShape::Cylinder;
        r.size = {w + 0.02f, d * 0.62f, d * 0.62f};
        r.castShadows = false;
        shapeObject(s, "Rim", child, r, rim);
        ShapeSpec h = r;
        h.size = {w + 0.05f, d * 0.24f, d * 0.24f};
        shapeObject(s, "Hub", child, h, hub);
        // Spokes across the rim, so that a turning wheel is seen to turn.
        ShapeSpec spoke;
        spoke.size = {w + 0.035f, d * 0.5f, d * 0.07f};
        spoke.castShadows = false;
        shapeObject(s, "Spoke", child, spoke, hub);
        // The arch hangs on the root, not on the wheel, so it does not turn. The wheel's local
        // position fits it unchanged because the wheels are direct children of the root.
        const Vec3 at = child->transform().localPosition();
        const float outward = at.x < 0.0f ? -1.0f : 1.0f;
        ShapeSpec a;
        a.size = {0.06f, 0.1f, d + 0.3f};
        a.position = {outward * (spec.width * 0.5f + 0.02f), spec.groundClearance + spec.chassisHeight - 0.05f, at.z};
        a.castShadows = false;
        shapeObject(s, "Arch", &root, a, arch);
    }
}

/// A wing mirror on an arm each side of the front.
void addMirrors(Scene& s, SceneObject& root, const VehicleEntry& v, float y, float front, Material& trim) {
    // At a width of 2.5 m the arm runs from 1.245 to 1.595 m off the centre line and the mirror
    // from 1.55 to 1.67, so the arm starts just inside the body and ends inside the mirror, with
    // no gap.
    for (const float side : {-1.0f, 1.0f}) {
        ShapeSpec arm;
        arm.size = {0.35f, 0.05f, 0.05f};
        arm.position = {side * (v.width * 0.5f + 0.17f), y + 0.2f, front - 0.15f};
        arm.castShadows = false;
        shapeObject(s, side < 0 ? "MirrorArmL" : "MirrorArmR", &root, arm, trim);
        ShapeSpec glass;
        glass.size = {0.12f, 0.45f, 0.22f};
        glass.position = {side * (v.width * 0.5f + 0.36f), y, front - 0.12f};
        glass.castShadows = false;
        shapeObject(s, side < 0 ? "MirrorL" : "MirrorR", &root, glass, trim);
    }
}

/// Windows, livery, bumpers, doors and the features that tell one kind from another: the low-floor
/// city bus with its doors and destination board, the school bus with its bonnet, the coach with its
/// tall windscreen and luggage bays, trucks with their cabs, grilles and loads. Looks only: the
/// colliders are the vehicle package's chassis and body, whatever is drawn over them.
void addBodywork(Scene& s, SceneObject& root, const VehicleEntry& v, const VehicleSpec& spec) {
    Engine& e = s.engine();
    Material& glass = material(e, "VehicleGlass", {0.16f, 0.24f, 0.32f}, {0.03f, 0.05f, 0.08f});
    Material& trim = material(e, "VehicleTrim", {0.16f, 0.16f, 0.17f});
    Material& stripe = material(e, "LiveryWhite", {0.95f, 0.95f, 0.95f});
    Material& sign = material(e, "DestinationSign", {1.0f, 0.6f, 0.1f}, {0.9f, 0.45f, 0.05f});
    Material& grille = material(e, "Grille", {0.1f, 0.1f, 0.11f});
    Material& chrome = material(e, "Chrome", {0.8f, 0.8f, 0.82f});
    // Body paint differs per vehicle, so it is set on a part's renderer as its own material
    // instead of going through the named materials used for the other parts.
    Material paintCopy;
    paintCopy.name = "Paint";
    paintCopy.color = Vec4(spec.color, 1.0f);
    // Top of the chassis box above the ground, and the body height left over it. With clearance
    // plus chassis at 0.9 m and a height of 3.2 m, upper is 2.3 m; the examples for buses below
    // use these numbers.
    const float top = spec.groundClearance + spec.chassisHeight;
    const float upper = v.height - top;
    const auto part = [&](const std::string& name, const Vec3& at, const Vec3& size, Material& m, bool shadows = false) -> SceneObject& {
        ShapeSpec p;
        p.size = size;
        p.position = at;
        p.castShadows = shadows;
        return shapeObject(s, name, &root, p, m);
    };
    const auto painted = [&](const std::string& name, const Vec3& at, const Vec3& size) {
        SceneObject& o = part(name, at, size, trim, true);
        o.getComponent<MeshRenderer>()->setOwnMaterial(paintCopy);
    };
    addRunningGear(s, root, spec);
    part("FrontBumper", {0.0f, spec.groundClearance + 0.25f, v.length * 0.5f + 0.08f}, {v.width, 0.4f, 0.2f}, trim);
    part("RearBumper", {0.0f, spec.groundClearance + 0.25f, -v.length * 0.5f - 0.08f}, {v.width, 0.4f, 0.2f}, trim);
    Material& plate = material(e, "NumberPlate", {0.95f, 0.82f, 0.15f}, {0.08f, 0.07f, 0.01f});
    Material& plateFront = material(e, "NumberPlateFront", {0.95f, 0.95f, 0.92f}, {0.06f, 0.06f, 0.06f});
    part("RearPlate", {0.0f, spec.groundClearance + 0.28f, -v.length * 0.5f - 0.19f}, {0.62f, 0.15f, 0.02f}, plate);
    part("FrontPlate", {0.0f, spec.groundClearance + 0.22f, v.length * 0.5f + 0.19f}, {0.62f, 0.15f, 0.02f}, plateFront);
    // The rear lamp clusters' backing, in which brake, indicator and reverse lamps sit.
    for (const float side : {-1.0f, 1.0f})
        part(side < 0 ? "RearClusterL" : "RearClusterR", {side * (v.width * 0.5f - 0.25f), 0.8f, -v.length * 0.5f - 0.005f},
             {0.42f, 0.85f, 0.03f}, material(e, "LampCluster", {0.12f, 0.12f, 0.13f}));
    // The chassis box is drawn as a narrow frame between the wheels and body-coloured skirts with
    // openings over the wheels, so that the wheels show.
    if (auto* chassis = root.findChild("Chassis"); chassis && chassis->getComponent<MeshRenderer>())
        chassis->getComponent<MeshRenderer>()->visible = false;
    const float frameY = spec.groundClearance + spec.chassisHeight * 0.5f;
    part("Frame", {0.0f, frameY, 0.0f}, {spec.track - spec.wheelWidth - 0.15f, spec.chassisHeight, v.length - 0.1f}, trim, true);
    std::vector<float> axles;
    for (const Transform* t : root.transform().children())
        if (t->sceneObject().name.rfind("Wheel_", 0) == 0 && t->localPosition().x < 0.0f) axles.push_back(t->localPosition().z);
    // Left-hand wheels alone were collected, so an axle counts once. The order must be rear to
    // front, because the skirt loop moves its start point forwards and the mudflaps take the first
    // entry as the rearmost axle.
    std::sort(axles.begin(), axles.end());
    // Half the length of a wheel opening, shared by the skirts, the panels over the wheels and the
    // mudflaps.
    const float gap = spec.wheelRadius + 0.12f;
    float from = -v.length * 0.5f;
    int skirt = 0;
    // Fills the body side from the current start to the given z. Stretches of 10 cm or less are
    // left out, which also covers axles so close that their openings overlap and the length comes
    // out negative.
    const auto skirtTo = [&](float to) {
        if (to - from > 0.1f)
            painted("Skirt" + std::to_string(skirt++), {0.0f, frameY, (from + to) * 0.5f}, {v.width, spec.chassisHeight, to - from});
    };
    // For a 12 m vehicle with axles at -3.5 and 3.5 and a gap of 0.62, skirts run from -6 to
    // -4.12, from -2.88 to 2.88 and, by the call after the loop, from 4.12 to 6. Without axles
    // that last call makes one skirt over the whole length.
    for (const float z : axles) {
        skirtTo(z - gap);
        from = std::max(from, z + gap);
    }
    skirtTo(v.length * 0.5f);
    // Above each wheel opening, the body's panel over the wheel.
    for (const float z : axles)
        painted("OverWheel" + std::to_string(skirt++), {0.0f, top - 0.06f, z}, {v.width, 0.12f, 2.0f * gap});
    if (v.kind == "bus") {
        const bool school = v.id.find("school") != std::string::npos;
        const bool coach = v.id.find("coach") != std::string::npos;
        const float bonnet = school ? 1.7f : 0.0f;
        float front = v.length * 0.5f;
        if (school) {
            // The body steps down to a bonnet over the engine at the front.
            if (auto* body = root.findChild("Body"); body && body->getComponent<MeshRenderer>())
                body->getComponent<MeshRenderer>()->visible = false;
            // The saloon is shortened at the front alone: on a 10 m bus it is 8.3 m long and
            // centred at -0.85, so it runs from -5 to 3.3, where the bonnet begins.
            const float bodyLength = v.length - bonnet;
            painted("Saloon", {0.0f, top + upper * 0.5f, -bonnet * 0.5f}, {v.width, upper, bodyLength});
            painted("Bonnet", {0.0f, top + 0.45f, front - bonnet * 0.5f}, {v.width - 0.3f, 0.9f, bonnet});
            part("BonnetGrille", {0.0f, top + 0.4f, front + 0.01f}, {v.width * 0.55f, 0.6f, 0.04f}, chrome);
            // From here on front means the saloon's front, not the vehicle's nose. The bonnet
            // parts above need the old value; windows, windscreen, destination sign, doors and
            // mirrors below need the new one.
            front -= bonnet;
        }
        // City and school buses get a sill at 1.68 and windows 1.22 m high up to 2.9; the coach
        // gets a sill at 1.87 and windows 1.08 m high up to 2.95.
        const float sill = coach ? top + upper * 0.42f : top + upper * 0.34f;
        const float windowTop = v.height - (coach ? 0.25f : 0.3f);
        const float windowH = windowTop - sill;
        const float windowY = sill + windowH * 0.5f;
        const float rearZ = -v.length * 0.5f;
        const float glassLength = front - rearZ - 1.2f;
        part("WindowsSide", {0.0f, windowY, rearZ + 0.6f + glassLength * 0.5f}, {v.width + 0.04f, windowH, glassLength}, glass);
        // Pillars between the panes, body-coloured.
        const int panes = std::max(3, static_cast<int>(glassLength / (coach ? 1.9f : 1.5f)));
        // The inner divisions get a pillar, hence 1 to panes - 1: with 10.8 m of glass the city
        // bus has 7 panes and 6 pillars, the coach 5 and 4. Pillars are 2 cm wider than the glass,
        // so they show in front of it.
        for (int i = 1; i < panes; ++i) {
            const float z = rearZ + 0.6f + glassLength * static_cast<float>(i) / static_cast<float>(panes);
            painted("Pillar" + std::to_string(i), {0.0f, windowY, z}, {v.width + 0.06f, windowH + 0.02f, 0.14f});
        }
        // The windscreen: tall on the coach, down to the bumper on the low-floor city bus.
        const float screenBottom = coach ? top + 0.25f : (school ? top + 0.95f : top + 0.15f);
        // The screen ends at 2.75 and begins at 1.15 on the coach, 1.05 on the city bus and 1.85
        // on the school bus, which is 5 cm above the bonnet's top.
        const float screenTop = v.height - 0.45f;
        part("Windscreen", {0.0f, (screenBottom + screenTop) * 0.5f, front + 0.02f},
             {v.width - 0.25f, screenTop - screenBottom, 0.06f}, glass);
        // The rear: a framed window (on the school bus, the emergency door splits it), the livery round
        // the back, the engine's grille low down, and a route number on the city bus.
        const float rearH = coach ? windowH * 0.55f : windowH * 0.8f;
        const float rearY = coach ? windowTop - rearH * 0.5f : windowY;
        // Parts on the rear are layered by z: the frame's face is 3.5 cm behind the body, the
        // glass 6 cm and the emergency door 7.5 cm. A smaller offset can bury a part in the layer
        // before it.
        part("RearWindowFrame", {0.0f, rearY, rearZ - 0.015f}, {v.width - 0.24f, rearH + 0.18f, 0.04f}, trim);
        part("RearWindow", {0.0f, rearY, rearZ - 0.04f}, {v.width - 0.44f, rearH, 0.04f}, glass);
        if (school) {
            part("EmergencyDoor", {0.0f, rearY - 0.2f, rearZ - 0.06f}, {0.12f, rearH + 0.4f, 0.03f}, grille);
            // Rails at 0.2, 0.55 and 0.9 m above top, the same heights as the side rails further
            // down, so that the bands line up at the corners. Change both loops together.
            for (int i = 0; i < 3; ++i)
                part("RearRubRail" + std::to_string(i), {0.0f, top + 0.2f + 0.35f * static_cast<float>(i), rearZ - 0.03f},
                     {v.width + 0.04f, 0.08f, 0.04f}, grille);
            part("SchoolBoard", {0.0f, v.height - 0.18f, rearZ - 0.04f}, {v.width * 0.6f, 0.26f, 0.04f}, grille);
            part("SchoolBoardFace", {0.0f, v.height - 0.18f, rearZ - 0.065f}, {v.width * 0.56f, 0.2f, 0.02f},
                 material(e, "SchoolBoardYellow", {1.0f, 0.82f, 0.1f}, {0.25f, 0.2f, 0.02f}));
        } else {
            part("RearLivery", {0.0f, sill - 0.25f, rearZ - 0.03f}, {v.width + 0.05f, 0.16f, 0.04f}, stripe);
            part("EngineGrille", {0.0f, top + 0.38f, rearZ - 0.03f}, {v.width * 0.56f, 0.5f, 0.04f}, grille);
            for (int i = 0; i < 3; ++i)
                part("GrilleSlat" + std::to_string(i), {0.0f, top + 0.2f + 0.18f * static_cast<float>(i), rearZ - 0.055f},
                     {v.width * 0.54f, 0.05f, 0.02f}, chrome);
            if (!coach) {
                part("RearRouteBoard", {0.0f, v.height - 0.26f, rearZ - 0.03f}, {0.8f, 0.3f, 0.04f}, grille);
                part("RearRouteSign", {0.0f, v.height - 0.26f, rearZ - 0.055f}, {0.62f, 0.18f, 0.02f}, sign);
            }
        }
        part("DestinationSign", {0.0f, v.height - 0.24f, front + 0.03f}, {v.width * 0.7f, 0.3f, 0.05f}, sign);
        if (school) {
            // Black rub rails along the yellow sides and a stop sign arm.
            for (int i = 0; i < 3; ++i)
                part("RubRail" + std::to_string(i), {0.0f, top + 0.2f + 0.35f * static_cast<float>(i), -bonnet * 0.5f},
                     {v.width + 0.04f, 0.08f, v.length - bonnet - 0.2f}, grille);
            part("StopArm", {-v.width * 0.5f - 0.05f, sill - 0.2f, front - 1.0f}, {0.05f, 0.5f, 0.5f},
                 material(e, "StopRed", {0.85f, 0.08f, 0.06f}));
        } else {
            part("Livery", {0.0f, sill - 0.25f, rearZ + v.length * 0.5f}, {v.width + 0.05f, 0.16f, v.length - 0.2f}, stripe);
        }
        if (coach) {
            // Luggage bays: panel doors low on both sides between the axles.
            const float bays = 3.0f;
            // 5 m are kept free for the ends. On a 12 m coach a bay is 2.33 m and the row runs
            // from -3.2 to 3.8, leaving 2.8 m at the rear and 2.2 m at the front. The doors are 15
            // cm shorter than a bay, which makes the gaps.
            const float bayLength = (v.length - 5.0f) / bays;
            for (int i = 0; i < 3; ++i) {
                const float z = -v.length * 0.5f + 2.8f + bayLength * (static_cast<float>(i) + 0.5f);
                part("LuggageBay" + std::to_string(i), {0.0f, top + upper * 0.18f, z}, {v.width + 0.03f, upper * 0.26f, bayLength - 0.15f},
                     material(e, "LuggageDoor", glm::mix(spec.color, Vec3(0.85f), 0.5f)));
            }
            part("RoofFairing", {0.0f, v.height + 0.06f, 0.0f}, {v.width - 0.3f, 0.12f, v.length - 1.5f}, stripe);
        } else if (school) {
            // Two flat roof hatches.
            for (const float z : {-v.length * 0.25f, v.length * 0.05f})
                part("RoofHatch", {0.0f, v.height + 0.04f, z}, {0.9f, 0.08f, 0.9f}, material(e, "RoofHatch", {0.85f, 0.85f, 0.8f}));
        } else {
            // The air-conditioning pod: a rounded cover, pale like the roof.
            Material& pod = material(e, "RoofPod", {0.7f, 0.72f, 0.74f});
            // Sized for the turn that follows: y holds the pod's length and z its height, because
            // the capsule's long axis is y until the object is rotated 90 degrees about x. Once
            // turned, its 0.34 m height stands on the roof, hence the centre 0.17 above it.
            SceneObject& unit = part("RoofUnit", {0.0f, v.height + 0.17f, -v.length * 0.15f}, {v.width * 0.62f, v.length * 0.26f, 0.34f}, pod, true);
            unit.getComponent<MeshRenderer>()->shape = MeshShape::Capsule;
            unit.transform().setLocalRotation(eulerToQuat({90.0f, 0.0f, 0.0f}));
            part("RoofUnitVent", {0.0f, v.height + 0.34f, -v.length * 0.15f}, {v.width * 0.3f, 0.03f, v.length * 0.1f},
                 material(e, "RoofPodVent", {0.45f, 0.47f, 0.5f}));
        }
        if (!coach) {
            // Doors on the kerb side (right): at the front and, on the city bus, mid-way.
            const float doorH = windowTop - (top - (school ? 0.0f : 0.35f));
            const float doorY = windowTop - doorH * 0.5f;
            std::vector<float> doors{front - 1.0f};
            if (!school) doors.push_back(-0.4f);
            for (size_t i = 0; i < doors.size(); ++i) {
                part("Door" + std::to_string(i), {v.width * 0.5f + 0.03f, doorY, doors[i]}, {0.04f, doorH, 1.2f}, glass);
                part("DoorSeam" + std::to_string(i), {v.width * 0.5f + 0.05f, doorY, doors[i]}, {0.03f, doorH, 0.05f}, grille);
            }
        }
        addMirrors(s, root, v, v.height - 0.9f, front, trim);
        // Buses end here. The rest of the function is the truck, which a kind other than bus would
        // also get.
        return;
    }
    // A truck: a cab with a grille, a sleeper roof and windows, and a load behind it.
    const float cab = spec.cabLength;
    const float cabZ = v.length * 0.5f - cab * 0.5f;
    part("Windscreen", {0.0f, top + upper * 0.66f, v.length * 0.5f + 0.02f}, {v.width - 0.3f, upper * 0.42f, 0.06f}, glass);
    part("CabWindows", {0.0f, top + upper * 0.66f, cabZ + cab * 0.2f}, {v.width + 0.04f, upper * 0.36f, cab * 0.45f}, glass);
    part("Grille", {0.0f, top + upper * 0.2f, v.length * 0.5f + 0.02f}, {v.width * 0.6f, upper * 0.3f, 0.05f}, grille);
    part("GrilleBar", {0.0f, top + upper * 0.2f, v.length * 0.5f + 0.045f}, {v.width * 0.62f, 0.08f, 0.03f}, chrome);
    part("CabStep", {0.0f, spec.groundClearance + 0.35f, cabZ}, {v.width + 0.1f, 0.08f, 0.7f}, trim);
    painted("CabRoof", {0.0f, v.height + 0.2f, cabZ - cab * 0.1f}, {v.width - 0.2f, 0.4f, cab * 0.7f});
    addMirrors(s, root, v, top + upper * 0.6f, v.length * 0.5f, trim);
    // The load starts at the rear end and stops 0.4 m short of the cab. An 8 m truck with a 2.4 m
    // cab gets a load 5.2 m long, centred at -1.4, that ends at 1.2 with the cab's back at 1.6.
    const float boxLength = v.length - cab - 0.4f;
    const float boxZ = -v.length * 0.5f + boxLength * 0.5f;
    ShapeSpec load;
    const bool tipper = v.id.find("tipper") != std::string::npos;
    // A tipper bed takes 55% of the height over the chassis, a closed box all of it and 0.2 m
    // more: with upper at 2 m that is 1.1 and 2.2 m.
    load.size = tipper ? Vec3(v.width, upper * 0.55f, boxLength) : Vec3(v.width, upper + 0.2f, boxLength);
    load.position = {0.0f, top + load.size.y * 0.5f, boxZ};
    SceneObject& box = shapeObject(s, tipper ? "TipperBed" : "LoadBox", &root, load,
                                   tipper ? material(e, "TipperSteel", {0.55f, 0.55f, 0.55f}) : stripe);
    box.addComponent<BoxCollider>(load.size);
    if (tipper) {
        // Ribs down the bed's sides and a load of gravel heaped in it.
        for (int i = 0; i < 4; ++i)
            part("TipperRib" + std::to_string(i), {0.0f, load.position.y, boxZ - boxLength * 0.5f + boxLength * (static_cast<float>(i) + 0.5f) / 4.0f},
                 {v.width + 0.06f, load.size.y, 0.12f}, trim);
        // The gravel reaches from 10 cm below the bed's rim to 20 cm above it, so its underside is
        // hidden and the heap shows.
        part("Gravel", {0.0f, top + load.size.y + 0.05f, boxZ}, {v.width - 0.3f, 0.3f, boxLength - 0.4f},
             material(e, "Gravel", {0.5f, 0.45f, 0.38f}));
    } else {
        part("LoadBoxStripe", {0.0f, top + 0.4f, boxZ}, {v.width + 0.04f, 0.3f, boxLength - 0.2f}, sign);
        painted("LoadBoxBand", {0.0f, top + load.size.y - 0.35f, boxZ}, {v.width + 0.04f, 0.35f, boxLength - 0.2f});
        part("RearDoorSeam", {0.0f, load.position.y, -v.length * 0.5f - 0.01f}, {0.05f, load.size.y - 0.2f, 0.03f}, trim);
        // The box's doors from behind: a frame, locking bars and a red and white marker band.
        part("RearDoorFrame", {0.0f, load.position.y, -v.length * 0.5f - 0.005f}, {v.width - 0.05f, load.size.y - 0.05f, 0.02f}, trim);
        part("RearDoors", {0.0f, load.position.y, -v.length * 0.5f - 0.015f}, {v.width - 0.25f, load.size.y - 0.25f, 0.02f}, stripe);
        for (const float x : {-0.45f, 0.45f})
            part("LockBar", {x * v.width * 0.5f, load.position.y, -v.length * 0.5f - 0.035f}, {0.05f, load.size.y - 0.4f, 0.03f}, chrome);
        part("MarkerBand", {0.0f, top + 0.12f, -v.length * 0.5f - 0.03f}, {v.width - 0.3f, 0.12f, 0.02f},
             material(e, "MarkerRed", {0.85f, 0.12f, 0.08f}, {0.12f, 0.01f, 0.0f}));
    }
    if (tipper) {
        // The tailgate: a hinge beam across its top and two ribs down it.
        part("TailgateHinge", {0.0f, top + load.size.y - 0.05f, -v.length * 0.5f - 0.05f}, {v.width + 0.05f, 0.12f, 0.1f}, trim);
        // Here x is a fraction of the full width, giving 0.75 m either side at 2.5 m wide; the
        // lock bars above use a fraction of the half width.
        for (const float x : {-0.3f, 0.3f})
            part("TailgateRib", {x * v.width, load.position.y, -v.length * 0.5f - 0.03f}, {0.1f, load.size.y - 0.1f, 0.06f}, trim);
    }
    // Under the load: the underrun bar the lamps sit on, and mudflaps behind the rear wheels.
    for (const float side : {-1.0f, 1.0f})
        part("Mudflap", {side * (spec.track * 0.5f), spec.groundClearance + 0.2f, axles.empty() ? -v.length * 0.5f : axles.front() - gap - 0.05f},
             {spec.wheelWidth + 0.1f, 0.6f, 0.03f}, grille);
}

// buildVehicle has to come first, because the steps after it work on the children it made. The
// retagging reaches the colliders present at that moment; a truck's load collider is added later,
// by addBodywork, and is not touched by it.
SceneObject& dressVehicle(Scene& s, const VehicleEntry& v, bool forParking) {
    Engine& e = s.engine();
    const VehicleSpec spec = vehicleSpecFor(v, forParking);
    SceneObject& root = buildVehicle(s, spec);
    // One collider speaks for the vehicle to trigger volumes: the chassis, which spans its whole
    // footprint. Were every part tagged "Player", a bay's detector would count the vehicle twice.
    for (Collider* c : root.getComponentsInChildren<Collider>(true))
        c->sceneObject().tag = c->sceneObject().name == "Chassis" ? "Player" : "Untagged";
    Material& amber = material(e, "LampAmber", {1.0f, 0.6f, 0.1f}, {1.0f, 0.55f, 0.05f});
    Material& red = material(e, "LampRed", {1.0f, 0.1f, 0.08f}, {0.95f, 0.05f, 0.02f});
    Material& white = material(e, "LampWhite", {1.0f, 1.0f, 0.95f}, {0.95f, 0.95f, 0.85f});
    // Unlit lenses keep their colour, so that the clusters read from behind when nothing is on.
    Material& redOff = material(e, "LampRedOff", {0.5f, 0.06f, 0.05f}, {0.08f, 0.0f, 0.0f});
    Material& amberOff = material(e, "LampAmberOff", {0.6f, 0.38f, 0.08f});
    Material& clearOff = material(e, "LampClearOff", {0.7f, 0.72f, 0.75f});
    const float front = v.length * 0.5f + 0.02f;
    const float back = -v.length * 0.5f - 0.02f;
    const float side = v.width * 0.5f - 0.25f;
    const float low = 0.75f;
    const Vec3 small{0.3f, 0.18f, 0.06f};

    auto& lights = root.addComponent<LightController>();
    lights.leftInd = {&lamp(s, root, "IndicatorFrontL", {-side, low + 0.25f, front}, small, amber, amberOff, LightType::Point, {1.0f, 0.6f, 0.1f}, 3.0f),
                      &lamp(s, root, "IndicatorRearL", {-side, low + 0.25f, back}, small, amber, amberOff, LightType::Point, {1.0f, 0.6f, 0.1f}, 0.0f)};
    lights.rightInd = {&lamp(s, root, "IndicatorFrontR", {side, low + 0.25f, front}, small, amber, amberOff, LightType::Point, {1.0f, 0.6f, 0.1f}, 3.0f),
                       &lamp(s, root, "IndicatorRearR", {side, low + 0.25f, back}, small, amber, amberOff, LightType::Point, {1.0f, 0.6f, 0.1f}, 0.0f)};
    lights.frontLights = {&lamp(s, root, "HeadLightL", {-side + 0.1f, low, front}, {0.4f, 0.25f, 0.06f}, white, clearOff, LightType::Spot, {1.0f, 0.97f, 0.9f}, 35.0f),
                          &lamp(s, root, "HeadLightR", {side - 0.1f, low, front}, {0.4f, 0.25f, 0.06f}, white, clearOff, LightType::Spot, {1.0f, 0.97f, 0.9f}, 35.0f)};
    lights.BrakeLights = {&lamp(s, root, "BrakeLightL", {-side, low, back}, {0.32f, 0.3f, 0.06f}, red, redOff, LightType::Point, {1.0f, 0.1f, 0.05f}, 4.0f),
                          &lamp(s, root, "BrakeLightR", {side, low, back}, {0.32f, 0.3f, 0.06f}, red, redOff, LightType::Point, {1.0f, 0.1f, 0.05f}, 0.0f)};
    lights.ReverseLights = {&lamp(s, root, "ReverseLightL", {-side, low - 0.25f, back}, small, white, clearOff, LightType::Point, {1.0f, 1.0f, 1.0f}, 5.0f),
                            &lamp(s, root, "ReverseLightR", {side, low - 0.25f, back}, small, white, clearOff, LightType::Point, {1.0f, 1.0f, 1.0f}, 0.0f)};
    // Tilts the lens and its spot light together by 8 degrees about x; the housing stays straight.
    for (auto& l : lights.frontLights) l->transform().setLocalRotation(eulerToQuat({8.0f, 0.0f, 0.0f}));
    Assets& a = e.assets();
    lights.hornClip = gameClip(a, GameClips::kHorn);
    lights.indicatorClip = gameClip(a, GameClips::kIndicatorTick);
    lights.lightsOnClip = gameClip(a, GameClips::kLightsSwitch);
    lights.parkClip = gameClip(a, GameClips::kParkingChime);
    lights.brakeClip = gameClip(a, GameClips::kBrakeHiss);
    lights.reverseClip = gameClip(a, GameClips::kReverseBeeper);

    root.addComponent<hitDetect>();
    auto& running = root.addComponent<EngineSound>();
    running.engineClip = gameClip(a, GameClips::kEngineHum);
    running.beeperClip = gameClip(a, GameClips::kReverseBeeper);
    running.idleRpm = spec.drivetrain.idleRpm;
    running.maxRpm = spec.drivetrain.maxRpm;
    marker(s, "ArrowAnchor", &root, {0.0f, v.height + 2.2f, 0.0f});
    addBodywork(s, root, v, spec);
    if (v.kind == "truck") {
        // A towing jaw low at the rear for the missions' drawbar trailers.
        root.getComponent<VehicleController>()->hitchPoint = truckTowHitch(v.length);
        ShapeSpec jaw;
        jaw.size = {0.3f, 0.25f, 0.4f};
        jaw.position = truckTowHitch(v.length) + Vec3(0.0f, 0.0f, 0.15f);
        jaw.castShadows = false;
        shapeObject(s, "TowJaw", &root, jaw, material(e, "Grille", {0.1f, 0.1f, 0.11f}));
    }
    VehicleCameraConfig& cam = root.addComponent<ChaseCameraSettings>().config;
    // The camera backs off and rises with the vehicle's size: 12 m long and 3.2 m high gives a
    // distance of 14.6, a height of 6 and an aim height of 1.76.
    cam.distance = 0.55f * v.length + 8.0f;
    cam.height = v.height + 2.8f;
    cam.aimHeight = v.height * 0.55f;
    cam.pitchAngle = 3.0f;
    return root;
}

} // namespace

void registerVehicleTemplates(Engine& engine, const GameContent& content) {
    for (const VehicleEntry& v : content.vehicles) {
        // The entry is captured by value, so the builder keeps its own copy and does not depend on
        // the content list still being there when it runs. What the two templates build differs in
        // the speed cap alone.
        engine.templates().add(playerVehicleTemplate(v), [v](Scene& s) -> SceneObject& { return dressVehicle(s, v, false); });
        engine.templates().add(parkingVehicleTemplate(v), [v](Scene& s) -> SceneObject& { return dressVehicle(s, v, true); });
    }
}

} // namespace hh
