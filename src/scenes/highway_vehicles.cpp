/*
 * Turns a table of measurements into highway traffic and registers one template for each row. A
 * template builds its vehicle when it is instantiated: a kinematic root with a solid box, two
 * trigger volumes, a body put together from simple shapes according to its kind, then wheels,
 * lamps and the driving components. Positions are derived from length, height and wheel size, with
 * the front towards positive z and the ground at zero. A hit travels from the bumper trigger to
 * the car's controller and on to the player's health.
 */
#include "scenes/highway_vehicles.h"

#include "infinite/car_ai_auto_get_next_path.h"
#include "infinite/car_ai_controller.h"
#include "infinite/ui_manager.h"
#include "infinite/wheel_rotator_of_ai.h"
#include "events/trigger_events.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/templates.h"
#include "platform/paths/waypoint_path_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "scenes/scene_kit.h"

#include <string>

namespace hh {

namespace {

// Chooses the branch that shapes the body. Car and Pickup, Van and Bus, and Lorry and Tanker share
// a branch in pairs and differ in details within it.
enum class Kind { Car, Van, Pickup, Bus, Lorry, Tanker };

// One row of the table. The name also becomes part of the object's name and of its paint material,
// so it should be unique.
struct Model {
    const char* name;
    Kind kind;
    float length, width, height; // the whole vehicle, wheels included
    Vec3 colour;
    // Diameter of the wheels; it also sets how high the body floats above the road.
    float wheel;
};

// Sixteen vehicles, each its own shape or colour: small to long, low to tall.
constexpr Model kModels[kHighwayVehicleCount] = {
    {"Hatchback", Kind::Car, 3.9f, 1.75f, 1.5f, {0.8f, 0.1f, 0.1f}, 0.62f},
    {"Saloon", Kind::Car, 4.7f, 1.8f, 1.45f, {0.15f, 0.25f, 0.6f}, 0.66f},
    {"Estate", Kind::Car, 4.8f, 1.8f, 1.55f, {0.85f, 0.85f, 0.82f}, 0.66f},
    {"Taxi", Kind::Car, 4.6f, 1.8f, 1.5f, {0.95f, 0.78f, 0.1f}, 0.66f},
    {"SportsCar", Kind::Car, 4.4f, 1.9f, 1.25f, {0.95f, 0.45f, 0.05f}, 0.64f},
    {"SUV", Kind::Car, 4.9f, 1.95f, 1.85f, {0.1f, 0.1f, 0.12f}, 0.78f},
    {"Van", Kind::Van, 5.3f, 2.0f, 2.4f, {0.95f, 0.95f, 0.95f}, 0.72f},
    {"PostVan", Kind::Van, 5.6f, 2.05f, 2.6f, {0.85f, 0.2f, 0.15f}, 0.74f},
    {"Pickup", Kind::Pickup, 5.4f, 1.95f, 1.85f, {0.3f, 0.5f, 0.25f}, 0.8f},
    {"Ute", Kind::Pickup, 5.1f, 1.9f, 1.75f, {0.55f, 0.55f, 0.6f}, 0.76f},
    {"Minibus", Kind::Bus, 7.0f, 2.2f, 2.8f, {0.2f, 0.55f, 0.75f}, 0.8f},
    {"Coach", Kind::Bus, 12.0f, 2.5f, 3.4f, {0.3f, 0.3f, 0.65f}, 1.0f},
    {"BoxLorry", Kind::Lorry, 8.5f, 2.45f, 3.5f, {0.9f, 0.5f, 0.1f}, 1.0f},
    {"Artic", Kind::Lorry, 14.0f, 2.5f, 3.9f, {0.25f, 0.4f, 0.3f}, 1.05f},
    {"Tanker", Kind::Tanker, 11.0f, 2.5f, 3.3f, {0.75f, 0.75f, 0.78f}, 1.05f},
    {"Flatbed", Kind::Lorry, 9.0f, 2.45f, 2.4f, {0.6f, 0.15f, 0.5f}, 1.0f},
};

// Builds the vehicle of one table row; index counts from 0 and must be below kHighwayVehicleCount.
// The order of the rows matters, because some details are tied to the index: 2 has a longer cabin,
// 3 a roof sign, 4 a spoiler, 7 an amber stripe, 13 swapped box colours and 15 an open bed.
// Inserting a row in between would move these to other vehicles.
SceneObject& buildVehicle(Scene& s, int index) {
    Engine& e = s.engine();
    const Model& m = kModels[index];
    SceneObject& root = s.createObject(std::string("veh") + std::to_string(index + 1) + "_" + m.name);
    root.tag = "AutonomousVehicle";
    root.setLayer("TrafficAI");
    root.addComponent<RigidBody>(1500.0f).setKinematic(true);
    const float w = m.wheel;
    // The body starts at 0.45 of the wheel's diameter and ends at the full height. The Hatchback's
    // wheel of 0.62 gives a start at 0.279 and a body 1.221 high, which together make its 1.5.
    const float bodyH = m.height - w * 0.45f;
    root.addComponent<BoxCollider>(Vec3(m.width, bodyH, m.length), Vec3(0.0f, w * 0.45f + bodyH * 0.5f, 0.0f));
    // The sensor notices the player's vehicle coming close and passing; the bumper volume is a hit.
    // Both are triggers on a layer of their own: the body does not touch the player's vehicle, since a
    // kinematic car that cannot yield would throw a bus into the air.
    SceneObject& sensor = s.createObject("Sensor", &root);
    sensor.setLayer("TrafficSensor");
    // Reaches 1.5 beyond each side and 3 beyond each end, so it notices a vehicle before the
    // bumper volume of the same car is touched.
    sensor.addComponent<BoxCollider>(Vec3(m.width + 3.0f, m.height, m.length + 6.0f), Vec3(0.0f, m.height * 0.5f, 0.0f)).isTrigger = true;
    SceneObject& bumper = s.createObject("Bumper", &root);
    bumper.setLayer("TrafficSensor");
    bumper.addComponent<BoxCollider>(Vec3(m.width, bodyH, m.length), Vec3(0.0f, w * 0.45f + bodyH * 0.5f, 0.0f)).isTrigger = true;
    auto& hit = bumper.addComponent<OnPlayerTriggerEvent>();
    hit.ShouldInvoke = true;

    Material& paint = material(e, std::string("HighwayPaint_") + m.name, m.colour);
    Material& glass = material(e, "HighwayGlass", {0.12f, 0.16f, 0.22f});
    Material& tyre = material(e, "TrafficTyre", {0.06f, 0.06f, 0.06f});
    Material& trim = material(e, "HighwayTrim", {0.2f, 0.2f, 0.22f});
    Material& chrome = material(e, "HighwayChrome", {0.75f, 0.75f, 0.78f});
    Material& head = material(e, "TrafficHeadLamp", {1.0f, 0.97f, 0.85f}, {1.2f, 1.1f, 0.9f});
    Material& flash = material(e, "HighwayFlash", {1.0f, 1.0f, 0.95f}, {2.5f, 2.5f, 2.2f});
    Material& tail = material(e, "TrafficTailLamp", {0.7f, 0.05f, 0.05f}, {0.8f, 0.05f, 0.05f});
    Material& amber = material(e, "HighwayIndicator", {1.0f, 0.55f, 0.05f}, {1.6f, 0.8f, 0.0f});
    // The position is the centre of the box, relative to the parent. The object is returned so
    // that the lamps below can switch off its shadow.
    const auto box = [&](const char* name, SceneObject* parent, const Vec3& size, const Vec3& at, Material& mat) -> SceneObject& {
        ShapeSpec b;
        b.size = size;
        b.position = at;
        return shapeObject(s, name, parent, b, mat);
    };

    // The same lower edge as that of the collider above, so the visible body and the solid one
    // agree.
    const float floor = w * 0.45f;
    const float half = m.length * 0.5f;
    switch (m.kind) {
    case Kind::Car:
    case Kind::Pickup: {
        // Half of the height above the floor is painted body and the other half glass cabin; for
        // the Hatchback that is about 0.61 each.
        const float lower = (m.height - floor) * 0.5f;
        box("Body", &root, {m.width, lower, m.length}, {0.0f, floor + lower * 0.5f, 0.0f}, paint);
        const bool pickup = m.kind == Kind::Pickup;
        const float cabin = pickup ? m.length * 0.32f : m.length * (index == 2 ? 0.62f : 0.48f);
        // A pickup's cabin sits forward to leave room for the bed, a car's slightly to the rear:
        // 0.54 ahead of the middle for the Pickup, 0.23 behind it for the Hatchback.
        const float cabinZ = pickup ? half * 0.2f : -m.length * 0.06f;
        box("Cabin", &root, {m.width * 0.9f, m.height - floor - lower, cabin}, {0.0f, floor + lower + (m.height - floor - lower) * 0.5f, cabinZ}, glass);
        box("Roof", &root, {m.width * 0.86f, 0.08f, cabin * 0.92f}, {0.0f, m.height + 0.02f, cabinZ}, paint);
        if (pickup) {
            box("BedRail", &root, {m.width, 0.35f, m.length * 0.38f}, {0.0f, floor + lower + 0.17f, -half * 0.58f}, paint);
            box("Load", &root, {m.width * 0.7f, 0.4f, m.length * 0.25f}, {0.0f, floor + lower + 0.2f, -half * 0.55f}, trim);
        }
        if (index == 3) box("TaxiSign", &root, {0.7f, 0.2f, 0.25f}, {0.0f, m.height + 0.15f, cabinZ}, amber);
        if (index == 4) box("Spoiler", &root, {m.width, 0.08f, 0.35f}, {0.0f, floor + lower + 0.35f, -half + 0.2f}, trim);
        break;
    }
    case Kind::Van:
    case Kind::Bus: {
        box("Body", &root, {m.width, m.height - floor, m.length}, {0.0f, floor + (m.height - floor) * 0.5f, 0.0f}, paint);
        // Set slightly in front of the body, since glass flush with the paint would flicker. The
        // side windows and stripes stand out for the same reason.
        box("Windscreen", &root, {m.width * 0.9f, (m.height - floor) * 0.35f, 0.05f}, {0.0f, m.height - (m.height - floor) * 0.3f, half + 0.01f}, glass);
        if (m.kind == Kind::Bus) {
            box("WindowsL", &root, {0.05f, (m.height - floor) * 0.32f, m.length * 0.8f}, {-m.width * 0.5f - 0.01f, m.height - (m.height - floor) * 0.3f, 0.0f}, glass);
            box("WindowsR", &root, {0.05f, (m.height - floor) * 0.32f, m.length * 0.8f}, {m.width * 0.5f + 0.01f, m.height - (m.height - floor) * 0.3f, 0.0f}, glass);
            box("Stripe", &root, {m.width + 0.02f, 0.25f, m.length * 0.98f}, {0.0f, floor + 0.6f, 0.0f}, chrome);
        } else {
            box("SideStripe", &root, {m.width + 0.02f, 0.3f, m.length * 0.7f}, {0.0f, floor + (m.height - floor) * 0.45f, -half * 0.2f},
                index == 7 ? amber : trim);
        }
        break;
    }
    case Kind::Lorry:
    case Kind::Tanker: {
        const float cab = 2.3f;
        // The cab stops at 3.1 even when the load is taller: the Artic at 3.9 has its box rising
        // above the cab, while the Flatbed's cab keeps the full 2.4.
        const float cabH = std::min(m.height, 3.1f);
        box("Cab", &root, {m.width, cabH - floor, cab}, {0.0f, floor + (cabH - floor) * 0.5f, half - cab * 0.5f}, paint);
        box("Windscreen", &root, {m.width * 0.9f, 0.8f, 0.05f}, {0.0f, cabH - 0.6f, half + 0.01f}, glass);
        box("Grille", &root, {m.width * 0.7f, 0.6f, 0.05f}, {0.0f, floor + 0.5f, half + 0.01f}, chrome);
        box("Chassis", &root, {m.width * 0.8f, 0.3f, m.length - cab}, {0.0f, floor + 0.15f, -cab * 0.5f}, trim);
        // Leaves a gap of 0.4 behind the cab. For the Artic, 14 long, the load is 11.3 long and
        // ends at 4.3, while the cab begins at 4.7.
        const float bedLen = m.length - cab - 0.4f;
        const float bedZ = -half + bedLen * 0.5f;
        if (m.kind == Kind::Tanker) {
            ShapeSpec tank;
            tank.shape = MeshShape::Capsule;
            // The tank rests on the chassis, 0.3 above the floor, and ends 0.3 below the full
            // height, hence the 0.6.
            tank.size = {m.width * 0.95f, m.height - floor - 0.6f, bedLen};
            tank.position = {0.0f, floor + 0.3f + (m.height - floor - 0.6f) * 0.5f, bedZ};
            shapeObject(s, "Tank", &root, tank, chrome);
        } else if (index == 15) {
            box("Bed", &root, {m.width, 0.25f, bedLen}, {0.0f, floor + 0.45f, bedZ}, trim);
            box("Crates", &root, {m.width * 0.8f, 1.1f, bedLen * 0.6f}, {0.0f, floor + 1.1f, bedZ}, material(e, "HighwayCrates", {0.6f, 0.45f, 0.25f}));
        } else {
            box("Box", &root, {m.width, m.height - floor - 0.3f, bedLen}, {0.0f, floor + 0.3f + (m.height - floor - 0.3f) * 0.5f, bedZ}, index == 13 ? chrome : paint);
            box("BoxBand", &root, {m.width + 0.02f, 0.4f, bedLen * 0.98f}, {0.0f, m.height - 0.5f, bedZ}, index == 13 ? paint : trim);
        }
        break;
    }
    }

    // Here x and z are signs, not distances; the loop below multiplies them by half the width and
    // by the axle distance.
    const struct {
        const char* name;
        float x, z;
    } wheels[] = {{"Wheel_Front_L", -1.0f, 1.0f}, {"Wheel_Front_R", 1.0f, 1.0f}, {"Wheel_Rear_L", -1.0f, -1.0f}, {"Wheel_Rear_R", 1.0f, -1.0f}};
    // Distance of the axles from the middle. Vehicles longer than 8 have them 0.6 further in: the
    // Coach gets 6 - 0.9 - 0.6 = 4.5.
    const float axle = half - w * 0.9f - (m.length > 8.0f ? 0.6f : 0.0f);
    auto& rot = root.addComponent<WheelRotatorOfAI>();
    // Must list the slots in the same order as the wheels table, as both are read with one index.
    Ref<Transform>* slots[] = {&rot.wheelFLTrans, &rot.wheelFRTrans, &rot.wheelBLTrans, &rot.wheelBRTrans};
    for (int i = 0; i < 4; ++i) {
        // Half a diameter up, the tyre just touches the road. Tyre and hub are children of this
        // holder, so turning the holder turns both.
        SceneObject& holder = marker(s, wheels[i].name, &root, {wheels[i].x * (m.width * 0.5f - 0.12f), w * 0.5f, wheels[i].z * axle});
        ShapeSpec ws;
        ws.shape = MeshShape::Cylinder;
        ws.size = {0.28f, w, w};
        shapeObject(s, "Tyre", &holder, ws, tyre);
        ShapeSpec hub;
        hub.size = {0.3f, w * 0.3f, w * 0.3f};
        shapeObject(s, "Hub", &holder, hub, chrome);
        *slots[i] = &holder.transform();
    }
    // Placed 0.1 ahead of the nose, so that a ray starting here begins outside the car's own solid
    // box.
    for (const char* r : {"RaycastPoint_Center", "RaycastPoint_Right", "RaycastPoint_Left"}) marker(s, r, &root, {0.0f, 0.9f, half + 0.1f});

    const float lampY = floor + 0.45f;
    for (float side : {-1.0f, 1.0f}) {
        box(side < 0 ? "HeadLampL" : "HeadLampR", &root, {0.35f, 0.16f, 0.05f}, {side * m.width * 0.33f, lampY, half + 0.02f}, head).getComponent<MeshRenderer>()->castShadows = false;
        box(side < 0 ? "TailLampL" : "TailLampR", &root, {0.3f, 0.16f, 0.05f}, {side * m.width * 0.36f, lampY, -half - 0.02f}, tail).getComponent<MeshRenderer>()->castShadows = false;
    }
    // The flashing head lamps, off until the car flashes the player.
    SceneObject& dimmers = marker(s, "Dimmers", &root, {0.0f, lampY, half + 0.06f});
    // Larger than the head lamps and a little further forward, so they cover them while active.
    for (float side : {-1.0f, 1.0f}) box("Flash", &dimmers, {0.42f, 0.22f, 0.05f}, {side * m.width * 0.33f, 0.0f, 0.0f}, flash);
    dimmers.setActive(false);
    // Indicator lamps: first child the left ones, second the right ones; each shines while active.
    SceneObject& indicators = marker(s, "IndicatorLights", &root, {0.0f, lampY + 0.2f, 0.0f});
    // The left group has to be made first, because the order of the children tells the two sides
    // apart.
    for (float side : {-1.0f, 1.0f}) {
        SceneObject& group = marker(s, side < 0 ? "Left" : "Right", &indicators, {0.0f, 0.0f, 0.0f});
        for (float end : {-1.0f, 1.0f})
            box("Lamp", &group, {0.14f, 0.12f, 0.06f}, {side * (m.width * 0.5f - 0.06f), 0.0f, end * (half + 0.03f)}, amber);
        group.setActive(false);
    }

    auto& mover = root.addComponent<WaypointPathMover>();
    mover.moveOnStart = true;
    auto& ai = root.addComponent<CarAiController>();
    ai.IndicatorLightsparent = &indicators;
    ai.Dimmers = &dimmers;
    root.addComponent<CarAiIAutoGetNextPath>();
    Ref<CarAiController> aiRef(ai);
    // A car already marked as collided is passed over, so touching it again costs no more health.
    // Without a UIManager the car still reacts, but no health is taken.
    hit.onEnterTrigger.add([aiRef] {
        CarAiController* c = aiRef.get();
        if (!c || c->isCollided) return;
        c->collisionHappened();
        if (UIManager* u = UIManager::instance) u->decreaseHealth(u->crashHealthLoss, 2.0f);
    });
    return root;
}

} // namespace

void registerHighwayVehicleTemplates(Engine& engine) {
    // The index is captured by value because the builder runs after this loop has ended. Template
    // names count from 1 and table rows from 0, so veh16 is built from row 15.
    for (int i = 0; i < kHighwayVehicleCount; ++i)
        engine.templates().add("VehicleTemplates/veh" + std::to_string(i + 1), [i](Scene& s) -> SceneObject& { return buildVehicle(s, i); });
}

} // namespace hh
