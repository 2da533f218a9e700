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
    marker(s, "ArrowAnchor", &root, {0.0f, v.height + 2.2f, 0.0f});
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
