#include "scenes/traffic_cars.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/light.h"
#include "scenes/scene_kit.h"
#include "traffic/flare_blinker.h"

#include <string>

namespace hh {

namespace {

enum class Extra { None, OpenBed, TaxiSign };

struct CarModel {
    const char* name;
    float length, width, height; // body
    float cabinLength, cabinHeight, cabinBack; // the glasshouse and how far back it sits
    float wheel;
    Extra extra = Extra::None;
    bool ownPaint = false; // always in kTaxiPaint rather than the colour asked for
};

constexpr Vec3 kTaxiPaint{0.95f, 0.75f, 0.08f};

// A small hatchback, a saloon, a tall van, a pick-up with its open bed behind the cab, and a taxi (a
// yellow saloon with its sign on the roof).
constexpr CarModel kModels[] = {
    {"Hatch", 3.8f, 1.7f, 0.8f, 2.0f, 0.65f, 0.5f, 0.62f},
    {"Saloon", 4.7f, 1.8f, 0.75f, 2.4f, 0.6f, 0.2f, 0.66f},
    {"Van", 5.2f, 1.95f, 1.2f, 3.9f, 0.9f, 0.6f, 0.72f},
    {"Pickup", 5.3f, 1.9f, 0.9f, 1.9f, 0.75f, -0.6f, 0.78f, Extra::OpenBed},
    {"Taxi", 4.6f, 1.8f, 0.75f, 2.3f, 0.6f, 0.15f, 0.66f, Extra::TaxiSign, true},
};

} // namespace

int trafficCarModelCount() { return static_cast<int>(std::size(kModels)); }

SceneObject& buildTrafficCarBody(Scene& s, SceneObject& parent, int model, const Vec3& asked) {
    const CarModel& m = kModels[static_cast<size_t>(model) % std::size(kModels)];
    const Vec3 colour = m.ownPaint ? kTaxiPaint : asked;
    Engine& e = s.engine();
    SceneObject& car = s.createObject(std::string("TrafficCar_") + m.name, &parent);
    car.setLayer("SplineTraffic");
    car.addComponent<RigidBody>(1300.0f).setKinematic(true);
    const float bodyY = m.wheel * 0.5f + m.height * 0.5f;
    // A solid body: the player's vehicle is stopped by the car rather than driving through it (the car
    // stops on the first touch, so it does not go on shoving the vehicle).
    car.addComponent<BoxCollider>(Vec3(m.width, m.height + m.cabinHeight, m.length),
                                  Vec3(0.0f, m.wheel * 0.5f + (m.height + m.cabinHeight) * 0.5f, 0.0f));

    const std::string paint = "TrafficPaint" + std::to_string(static_cast<int>(colour.x * 9)) +
                              std::to_string(static_cast<int>(colour.y * 9)) + std::to_string(static_cast<int>(colour.z * 9));
    Material& body = material(e, paint, colour);
    Material& glass = material(e, "TrafficGlass", {0.15f, 0.2f, 0.25f});
    Material& tyre = material(e, "TrafficTyre", {0.06f, 0.06f, 0.06f});
    Material& head = material(e, "TrafficHeadLamp", {1.0f, 0.97f, 0.85f}, {1.2f, 1.1f, 0.9f});
    Material& tail = material(e, "TrafficTailLamp", {0.7f, 0.05f, 0.05f}, {0.8f, 0.05f, 0.05f});
    Material& amber = material(e, "TrafficIndicator", {1.0f, 0.55f, 0.05f}, {0.9f, 0.45f, 0.0f});

    ShapeSpec b;
    b.size = {m.width, m.height, m.length};
    b.position = {0.0f, bodyY, 0.0f};
    shapeObject(s, "Body", &car, b, body);
    ShapeSpec c;
    c.size = {m.width * 0.92f, m.cabinHeight, m.cabinLength};
    c.position = {0.0f, bodyY + (m.height + m.cabinHeight) * 0.5f, -m.cabinBack};
    shapeObject(s, "Cabin", &car, c, glass);

    const float roof = bodyY + m.height * 0.5f + m.cabinHeight;
    if (m.extra == Extra::OpenBed) {
        // The load bed behind the cab: a dark floor between low side walls in the body's colour.
        const float bedFront = -m.cabinBack - m.cabinLength * 0.5f;
        const float bedBack = -m.length * 0.5f;
        const float bedLength = bedFront - bedBack;
        ShapeSpec floor;
        floor.size = {m.width * 0.86f, 0.05f, bedLength * 0.94f};
        floor.position = {0.0f, bodyY + m.height * 0.5f + 0.03f, (bedFront + bedBack) * 0.5f};
        shapeObject(s, "BedFloor", &car, floor, tyre);
        for (float side : {-1.0f, 1.0f}) {
            ShapeSpec wall;
            wall.size = {0.08f, 0.35f, bedLength};
            wall.position = {side * (m.width * 0.5f - 0.04f), bodyY + m.height * 0.5f + 0.17f, (bedFront + bedBack) * 0.5f};
            shapeObject(s, side < 0 ? "BedSideL" : "BedSideR", &car, wall, body);
        }
    } else if (m.extra == Extra::TaxiSign) {
        ShapeSpec sign;
        sign.size = {0.7f, 0.22f, 0.3f};
        sign.position = {0.0f, roof + 0.11f, -m.cabinBack};
        sign.castShadows = false;
        shapeObject(s, "TaxiSign", &car, sign, material(e, "TaxiSign", {1.0f, 0.95f, 0.7f}, {0.9f, 0.8f, 0.4f}));
        // A chequered band along each flank.
        Material& band = material(e, "TaxiBand", {0.08f, 0.08f, 0.08f});
        for (float side : {-1.0f, 1.0f}) {
            ShapeSpec b2;
            b2.size = {0.02f, 0.12f, m.length * 0.7f};
            b2.position = {side * (m.width * 0.5f + 0.01f), bodyY + 0.1f, 0.0f};
            b2.castShadows = false;
            shapeObject(s, side < 0 ? "TaxiBandL" : "TaxiBandR", &car, b2, band);
        }
    }

    const float axle = m.length * 0.5f - m.wheel * 0.9f;
    const struct {
        const char* name;
        float x, z;
    } wheels[] = {{"Wheel_Front_L", -1.0f, 1.0f}, {"Wheel_Front_R", 1.0f, 1.0f}, {"Wheel_Rear_L", -1.0f, -1.0f}, {"Wheel_Rear_R", 1.0f, -1.0f}};
    for (const auto& w : wheels) {
        ShapeSpec ws;
        ws.shape = MeshShape::Cylinder;
        ws.size = {0.25f, m.wheel, m.wheel};
        ws.position = {w.x * (m.width * 0.5f - 0.1f), m.wheel * 0.5f, w.z * axle};
        shapeObject(s, w.name, &car, ws, tyre);
    }

    // Look-ahead rays from the nose at bumper height: centre, then 12 degrees right and left, wide
    // enough to see a bus's nose swinging into the lane.
    const float nose = m.length * 0.5f + 0.1f;
    const struct {
        const char* name;
        float yaw;
    } rays[] = {{"RaycastPoint_Center(Clone)", 0.0f}, {"RaycastPoint_Right(Clone)", 12.0f}, {"RaycastPoint_Left(Clone)", -12.0f}};
    for (const auto& r : rays) marker(s, r.name, &car, {0.0f, 0.8f, nose}, r.yaw);

    // Head lamps (a parent the car switches, over dark housings that always show), brake lamps and
    // indicators.
    Material& housing = material(e, "TrafficLampHousing", {0.25f, 0.25f, 0.27f});
    for (float side : {-1.0f, 1.0f}) {
        ShapeSpec h;
        h.size = {0.36f, 0.16f, 0.04f};
        h.position = {side * m.width * 0.33f, bodyY + 0.1f, nose - 0.12f};
        h.castShadows = false;
        shapeObject(s, side < 0 ? "HeadLampHousingL" : "HeadLampHousingR", &car, h, housing);
    }
    SceneObject& heads = marker(s, "HeadLights", &car, {0.0f, bodyY, nose - 0.1f});
    for (float side : {-1.0f, 1.0f}) {
        ShapeSpec l;
        l.size = {0.35f, 0.15f, 0.05f};
        l.position = {side * m.width * 0.33f, 0.1f, 0.0f};
        l.castShadows = false;
        shapeObject(s, side < 0 ? "HeadLampL" : "HeadLampR", &heads, l, head);
    }
    auto& beam = heads.addComponent<Light>();
    beam.type = LightType::Spot;
    beam.range = 25.0f;
    beam.intensity = 1.5f;
    for (float side : {-1.0f, 1.0f}) {
        ShapeSpec l;
        l.size = {0.3f, 0.15f, 0.05f};
        l.position = {side * m.width * 0.33f, bodyY + 0.1f, -m.length * 0.5f - 0.03f};
        l.castShadows = false;
        SceneObject& o = shapeObject(s, side < 0 ? "BrakeLightLeft" : "BrakeLightRight", &car, l, tail);
        auto& lamp = o.addComponent<Light>();
        lamp.color = {1.0f, 0.1f, 0.05f};
        lamp.range = 4.0f;
        lamp.setEnabled(false);
    }
    const struct {
        const char* name;
        float x, z;
    } indicators[] = {{"RightIndicatorFront", 1.0f, 1.0f}, {"LeftIndicatorFront", -1.0f, 1.0f},
                      {"RightIndicatorBack", 1.0f, -1.0f}, {"LeftIndicatorBack", -1.0f, -1.0f}};
    for (const auto& ind : indicators) {
        ShapeSpec l;
        l.size = {0.12f, 0.1f, 0.05f};
        l.position = {ind.x * (m.width * 0.5f - 0.05f), bodyY, ind.z * (m.length * 0.5f + 0.02f)};
        l.castShadows = false;
        SceneObject& o = shapeObject(s, ind.name, &car, l, amber);
        auto& lamp = o.addComponent<Light>();
        lamp.color = {1.0f, 0.55f, 0.05f};
        lamp.range = 3.0f;
        lamp.intensity = 0.0f;
        o.addComponent<FlareBlinker>().setEnabled(false);
    }
    return car;
}

} // namespace hh
