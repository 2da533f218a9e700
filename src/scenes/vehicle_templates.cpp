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
#include "vehicle/chase_camera_settings.h"
#include "vehicle/engine_sound.h"
#include "vehicle/light_controller.h"

namespace hh {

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
    lens.size = size + Vec3(0.02f);
    lens.position = at;
    lens.castShadows = false;
    SceneObject& o = shapeObject(s, name, &root, lens, on);
    if (range > 0.0f) {
        auto& l = o.addComponent<Light>();
        l.type = lightType;
        l.color = lightColor;
        l.range = range;
        l.intensity = lightType == LightType::Spot ? 2.5f : 1.2f;
        l.spotAngle = 55.0f;
    }
    o.setActive(false);
    return o;
}

/// Windows, livery and bumpers over the plain body, and a load box on trucks.
void addBodywork(Scene& s, SceneObject& root, const VehicleEntry& v, const VehicleSpec& spec) {
    Engine& e = s.engine();
    Material& glass = material(e, "VehicleGlass", {0.12f, 0.16f, 0.2f}, {0.01f, 0.015f, 0.02f});
    Material& trim = material(e, "VehicleTrim", {0.16f, 0.16f, 0.17f});
    Material& stripe = material(e, "LiveryWhite", {0.95f, 0.95f, 0.95f});
    Material& sign = material(e, "DestinationSign", {1.0f, 0.6f, 0.1f}, {0.9f, 0.45f, 0.05f});
    const float top = spec.groundClearance + spec.chassisHeight;
    const float upper = v.height - top;
    const auto part = [&](const std::string& name, const Vec3& at, const Vec3& size, Material& m) {
        ShapeSpec p;
        p.size = size;
        p.position = at;
        shapeObject(s, name, &root, p, m);
    };
    part("FrontBumper", {0.0f, spec.groundClearance + 0.25f, v.length * 0.5f + 0.08f}, {v.width, 0.4f, 0.2f}, trim);
    part("RearBumper", {0.0f, spec.groundClearance + 0.25f, -v.length * 0.5f - 0.08f}, {v.width, 0.4f, 0.2f}, trim);
    if (v.kind == "bus") {
        const float windowY = top + upper * 0.58f;
        part("WindowsSide", {0.0f, windowY, -0.3f}, {v.width + 0.04f, upper * 0.42f, v.length - 2.4f}, glass);
        part("Windscreen", {0.0f, windowY - upper * 0.05f, v.length * 0.5f + 0.02f}, {v.width - 0.3f, upper * 0.55f, 0.06f}, glass);
        part("RearWindow", {0.0f, windowY, -v.length * 0.5f - 0.02f}, {v.width - 0.5f, upper * 0.3f, 0.06f}, glass);
        part("Livery", {0.0f, top + upper * 0.18f, 0.0f}, {v.width + 0.05f, 0.18f, v.length - 0.2f}, stripe);
        part("DestinationSign", {0.0f, v.height - 0.25f, v.length * 0.5f + 0.03f}, {v.width * 0.6f, 0.28f, 0.05f}, sign);
        part("RoofUnit", {0.0f, v.height + 0.15f, -v.length * 0.15f}, {v.width * 0.6f, 0.3f, v.length * 0.25f}, trim);
        return;
    }
    // A truck: windows in the cab, and a load box (with its collider) behind it.
    const float cab = spec.cabLength;
    const float cabZ = v.length * 0.5f - cab * 0.5f;
    part("Windscreen", {0.0f, top + upper * 0.62f, v.length * 0.5f + 0.02f}, {v.width - 0.3f, upper * 0.4f, 0.06f}, glass);
    part("CabWindows", {0.0f, top + upper * 0.62f, cabZ + cab * 0.15f}, {v.width + 0.04f, upper * 0.38f, cab * 0.5f}, glass);
    const float boxLength = v.length - cab - 0.4f;
    const float boxZ = -v.length * 0.5f + boxLength * 0.5f;
    ShapeSpec load;
    const bool tipper = v.id.find("tipper") != std::string::npos;
    load.size = tipper ? Vec3(v.width, upper * 0.55f, boxLength) : Vec3(v.width, upper + 0.2f, boxLength);
    load.position = {0.0f, top + load.size.y * 0.5f, boxZ};
    SceneObject& box = shapeObject(s, tipper ? "TipperBed" : "LoadBox", &root, load,
                                   tipper ? material(e, "TipperSteel", {0.55f, 0.55f, 0.55f}) : stripe);
    box.addComponent<BoxCollider>(load.size);
    if (!tipper) part("LoadBoxStripe", {0.0f, top + 0.4f, boxZ}, {v.width + 0.04f, 0.3f, boxLength - 0.2f}, sign);
}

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
    Material& housing = material(e, "LampHousing", {0.2f, 0.2f, 0.22f});
    const float front = v.length * 0.5f + 0.02f;
    const float back = -v.length * 0.5f - 0.02f;
    const float side = v.width * 0.5f - 0.25f;
    const float low = 0.75f;
    const Vec3 small{0.3f, 0.18f, 0.06f};

    auto& lights = root.addComponent<LightController>();
    lights.leftInd = {&lamp(s, root, "IndicatorFrontL", {-side, low + 0.25f, front}, small, amber, housing, LightType::Point, {1.0f, 0.6f, 0.1f}, 3.0f),
                      &lamp(s, root, "IndicatorRearL", {-side, low + 0.25f, back}, small, amber, housing, LightType::Point, {1.0f, 0.6f, 0.1f}, 0.0f)};
    lights.rightInd = {&lamp(s, root, "IndicatorFrontR", {side, low + 0.25f, front}, small, amber, housing, LightType::Point, {1.0f, 0.6f, 0.1f}, 3.0f),
                       &lamp(s, root, "IndicatorRearR", {side, low + 0.25f, back}, small, amber, housing, LightType::Point, {1.0f, 0.6f, 0.1f}, 0.0f)};
    lights.frontLights = {&lamp(s, root, "HeadLightL", {-side + 0.1f, low, front}, {0.4f, 0.25f, 0.06f}, white, housing, LightType::Spot, {1.0f, 0.97f, 0.9f}, 35.0f),
                          &lamp(s, root, "HeadLightR", {side - 0.1f, low, front}, {0.4f, 0.25f, 0.06f}, white, housing, LightType::Spot, {1.0f, 0.97f, 0.9f}, 35.0f)};
    lights.BrakeLights = {&lamp(s, root, "BrakeLightL", {-side, low, back}, small, red, housing, LightType::Point, {1.0f, 0.1f, 0.05f}, 4.0f),
                          &lamp(s, root, "BrakeLightR", {side, low, back}, small, red, housing, LightType::Point, {1.0f, 0.1f, 0.05f}, 0.0f)};
    lights.ReverseLights = {&lamp(s, root, "ReverseLightL", {-side + 0.35f, low - 0.2f, back}, small, white, housing, LightType::Point, {1.0f, 1.0f, 1.0f}, 5.0f),
                            &lamp(s, root, "ReverseLightR", {side - 0.35f, low - 0.2f, back}, small, white, housing, LightType::Point, {1.0f, 1.0f, 1.0f}, 0.0f)};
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
    VehicleCameraConfig& cam = root.addComponent<ChaseCameraSettings>().config;
    cam.distance = 0.55f * v.length + 8.0f;
    cam.height = v.height + 2.8f;
    cam.aimHeight = v.height * 0.55f;
    cam.pitchAngle = 3.0f;
    return root;
}

} // namespace

void registerVehicleTemplates(Engine& engine, const GameContent& content) {
    for (const VehicleEntry& v : content.vehicles) {
        engine.templates().add(playerVehicleTemplate(v), [v](Scene& s) -> SceneObject& { return dressVehicle(s, v, false); });
        engine.templates().add(parkingVehicleTemplate(v), [v](Scene& s) -> SceneObject& { return dressVehicle(s, v, true); });
    }
}

} // namespace hh
