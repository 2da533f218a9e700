/*
 * Builds the box trailer, the two-deck car transporter and the small load car out of simple
 * shapes, triggers and vehicle specs. Both trailers go through trailerBody, which adds the drawbar
 * and the coupling trigger to the physical body; the transporter then gets decks, hinged ramps,
 * slots and guide strips. The layout constants tie these together: slots, strips, walls and doors
 * are derived from the same deck heights and lengths as the colliders. Slots and guides are
 * created inactive, so whoever uses the model has to switch them on.
 */
#include "scenes/trailer_models.h"

#include "missions/transporter_rig.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_builder.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_trailer.h"
#include "scenes/scene_kit.h"
#include "vehicle/chase_camera_settings.h"
#include "vehicle/shift_to_car.h"

namespace hh {

namespace {

// Shared by truckTowHitch and the kingpins of both trailers, so jaw and eye meet at one height.
constexpr float kHitchHeight = 0.95f;
constexpr float kDrawbar = 1.8f;

// The transporter's layout, in its own frame (origin on the ground under the middle of its decks).
constexpr float kDeckHalf = 6.2f;       // decks run from -6.2 to 6.2 along Z
constexpr float kLowerDeck = 0.55f;     // top face of the lower deck
constexpr float kTopDeck = 2.25f;       // top face of the top deck
constexpr float kTopHingeZ = -0.5f;     // the top deck's rear tilts about here
constexpr float kTopRampLength = kDeckHalf + kTopHingeZ; // 5.7 m
// Follows from the deck heights: 5.7 m at 16.5 degrees drops about 1.62 m, which puts the ramp's
// top edge near 0.63 m and the underside of its 0.1 m plate close to the lower deck at 0.55 m.
// Change a deck height or the hinge and this angle must be worked out again.
constexpr float kTopRampTilt = 16.5f;   // degrees down when open: its tip rests on the lower deck
constexpr float kFlapLength = 1.7f;     // the rear flap from the lower deck to the ground
// 1.7 m at 18 degrees drops about 0.53 m, nearly the whole 0.55 m from the lower deck to the road.
constexpr float kFlapTilt = 18.0f;

// Position and size are in the parent's frame, so a part hung on a hinge turns with it. With solid
// false the part is for show only.
SceneObject& part(Scene& s, SceneObject& parent, const std::string& name, const Vec3& at, const Vec3& size, Material& m,
                  bool solid, const std::string& tag) {
    ShapeSpec p;
    p.size = size;
    p.position = at;
    p.solid = solid ? Solid::Static : Solid::None;
    SceneObject& o = shapeObject(s, name, &parent, p, m);
    o.tag = tag;
    return o;
}

// Lays two parallel strips from one point to another, both given in the parent's frame. The holder
// sits at the midpoint, 3 cm up to stay clear of the surface, with its Z axis along the path, so
// each strip needs only a length and a sideways offset. The two points must differ, since a zero
// vector can't be normalized.
SceneObject& guide(Scene& s, SceneObject& parent, const std::string& name, const Vec3& from, const Vec3& to, Material& m) {
    SceneObject& o = s.createObject(name, &parent);
    const Vec3 mid = (from + to) * 0.5f + Vec3(0.0f, 0.03f, 0.0f);
    o.transform().setLocalPosition(mid);
    const Vec3 d = to - from;
    o.transform().setLocalRotation(lookRotation(glm::normalize(d)));
    for (const float x : {-0.55f, 0.55f}) {
        ShapeSpec strip;
        strip.size = {0.22f, 0.02f, glm::length(d)};
        strip.position = {x, 0.0f, 0.0f};
        strip.castShadows = false;
        shapeObject(s, "Strip", &o, strip, m);
    }
    o.setActive(false);
    return o;
}

// The part common to both trailers. The spec's kingpin must lie ahead of the body's front, because
// the drawbar is drawn to fill the gap between them.
TrailerModel trailerBody(Scene& s, const TrailerSpec& spec, SceneObject* parent) {
    TrailerModel m;
    SceneObject& root = buildTrailer(s, spec, parent);
    m.root = &root;
    m.trailer = root.getComponent<VehicleTrailer>();
    Material& steel = material(s.engine(), "TrailerSteel", {0.2f, 0.2f, 0.22f});
    // The drawbar, from the front of the body to the eye on the truck's jaw (drawn only: as a collider
    // it would catch the truck's bumper in a tight turn).
    const float front = spec.length * 0.5f;
    ShapeSpec bar;
    // For the box trailer the front is at 3.5 and the kingpin at 5.3, which gives a bar 1.8 m long
    // centred at 4.4.
    bar.size = {0.22f, 0.18f, spec.kingpin.z - front};
    bar.position = {0.0f, spec.kingpin.y, (front + spec.kingpin.z) * 0.5f};
    shapeObject(s, "Drawbar", &root, bar, steel);
    SceneObject& coupling = s.createObject("Coupling", &root);
    coupling.transform().setLocalPosition(spec.kingpin);
    // Centred on the kingpin and much larger than the eye itself, so a truck need not line up
    // exactly to be noticed.
    auto& trig = coupling.addComponent<BoxCollider>(Vec3(2.6f, 2.2f, 2.4f));
    trig.isTrigger = true;
    coupling.tag = "Trailer";
    m.coupling = &coupling;
    return m;
}

} // namespace

// The jaw sits 0.35 m behind the rear bumper: a 6 m truck has it at z = -3.35.
Vec3 truckTowHitch(float truckLength) { return {0.0f, kHitchHeight, -truckLength * 0.5f - 0.35f}; }

TrailerModel buildBoxTrailer(Scene& s, const std::string& name, SceneObject* parent, const Vec3& color) {
    TrailerSpec t;
    t.name = name;
    t.mass = 3500.0f;
    t.width = 2.45f;
    t.height = 3.2f;
    t.length = 7.0f;
    t.floorHeight = 1.15f;
    t.axles = 2;
    t.rearAxlesZ = -0.3f;
    t.axleSpacing = 1.3f;
    t.track = 2.0f;
    t.wheelRadius = 0.45f;
    t.kingpin = {0.0f, kHitchHeight, t.length * 0.5f + kDrawbar};
    t.centerOfMassHeight = 1.4f;
    t.centerOfMassZ = 0.35f; // a little weight on the drawbar keeps it steady
    t.color = color;
    TrailerModel m = trailerBody(s, t, parent);
    Engine& e = s.engine();
    Material& band = material(e, "TrailerBand", {0.95f, 0.6f, 0.1f});
    Material& dark = material(e, "TrailerSteel", {0.2f, 0.2f, 0.22f});
    // 4 cm wider than the body, so the band stands 2 cm proud on each side instead of sharing the
    // wall's surface.
    part(s, *m.root, "Stripe", {0.0f, t.floorHeight + 0.35f, 0.0f}, {t.width + 0.04f, 0.25f, t.length - 0.3f}, band, false, "Untagged");
    // Centred on the rear wall between floor and roof: y is 2.175 and the height 1.85, which
    // leaves 10 cm free above and below.
    part(s, *m.root, "RearDoorSeam", {0.0f, (t.floorHeight + t.height) * 0.5f, -t.length * 0.5f - 0.02f}, {0.05f, t.height - t.floorHeight - 0.2f, 0.03f},
         dark, false, "Untagged");
    for (const float x : {-1.0f, 1.0f})
        part(s, *m.root, "Mudguard", {x * (t.track * 0.5f), t.wheelRadius * 2.0f + 0.1f, t.rearAxlesZ}, {0.45f, 0.08f, 3.0f}, dark, false,
             "Untagged");
    return m;
}

// Heights are the decks' top faces, where the wheels stand. Car 1 lies behind the hinge at -0.5,
// so its place holds only while the top deck is level. An index other than 0 or 1 gives the lower
// slot.
Vec3 TransporterModel::slotPosition(int car) {
    switch (car) {
    case 0: return {0.0f, kTopDeck, 3.6f};
    case 1: return {0.0f, kTopDeck, -3.8f};
    default: return {0.0f, kLowerDeck, 2.4f};
    }
}

Vec3 TransporterModel::approach(int car) {
    (void)car;
    return {0.0f, 0.0f, -kDeckHalf - kFlapLength - 7.0f};
}

TransporterModel buildCarTransporter(Scene& s, const std::string& name, SceneObject* parent, bool enclosed) {
    Engine& e = s.engine();
    TrailerSpec t;
    t.name = name;
    t.mass = 6500.0f;
    t.width = 2.9f;
    // The spec's box is the lower deck: a plate under its top face.
    t.floorHeight = kLowerDeck - 0.12f;
    // With the floor at 0.43 and the top at 0.55 the body is only a 12 cm plate, which leaves the
    // space above it free for a car.
    t.height = kLowerDeck;
    t.length = 2.0f * kDeckHalf;
    t.axles = 3;
    t.rearAxlesZ = -1.0f;
    t.axleSpacing = 1.0f;
    t.track = 2.5f;
    t.wheelRadius = 0.32f;
    t.wheelWidth = 0.28f;
    t.suspensionLength = 0.22f;
    t.kingpin = {0.0f, kHitchHeight, kDeckHalf + kDrawbar};
    t.centerOfMassHeight = 0.9f;
    t.centerOfMassZ = 0.2f;
    t.color = enclosed ? Vec3(0.75f, 0.77f, 0.8f) : Vec3(0.25f, 0.35f, 0.55f);
    TransporterModel m;
    m.rig = trailerBody(s, t, parent);
    SceneObject& root = *m.rig.root;
    Material& frame = material(e, enclosed ? "TransporterSilver" : "TransporterBlue", t.color);
    Material& plate = material(e, "DeckPlate", {0.42f, 0.43f, 0.45f});
    Material& dark = material(e, "TrailerSteel", {0.2f, 0.2f, 0.22f});
    const std::string tag = "Trailer";

    // Fenders over the wheels keep a car off them; rails along the top deck keep it on.
    for (const float x : {-1.0f, 1.0f}) {
        // The inner faces are 2.3 m apart, so a load car 1.6 m wide has 35 cm to spare on each
        // side when centred.
        part(s, root, "Fender", {x * 1.3f, 0.72f, t.rearAxlesZ}, {0.3f, 0.35f, 3.4f}, dark, true, tag);
        part(s, root, "LowerRail", {x * 1.38f, kLowerDeck + 0.12f, 0.0f}, {0.14f, 0.24f, 2.0f * kDeckHalf}, frame, true, tag);
        for (const float z : {-5.9f, -0.6f, 5.9f})
            part(s, root, "Post", {x * 1.36f, (kLowerDeck + kTopDeck) * 0.5f, z}, {0.16f, kTopDeck - kLowerDeck, 0.16f}, frame, true, tag);
        // Runs only from the hinge to the front, z -0.5 to 6.2. The rear stretch of rail hangs on
        // the hinge so that it tilts with the ramp.
        part(s, root, "TopRail", {x * 1.36f, kTopDeck + 0.12f, (kDeckHalf + kTopHingeZ) * 0.5f}, {0.14f, 0.24f, kDeckHalf - kTopHingeZ},
             frame, true, tag);
    }
    // The fixed front of the top deck and the headboards.
    part(s, root, "TopDeck", {0.0f, kTopDeck - 0.05f, (kDeckHalf + kTopHingeZ) * 0.5f}, {2.6f, 0.1f, kDeckHalf - kTopHingeZ}, plate, true, tag);
    // Spans 0.65 to 2.15 m, filling the opening between the decks but for 10 cm at either end.
    part(s, root, "LowerHeadboard", {0.0f, (kLowerDeck + kTopDeck) * 0.5f, kDeckHalf + 0.05f}, {2.6f, kTopDeck - kLowerDeck - 0.2f, 0.1f},
         frame, true, tag);
    part(s, root, "TopHeadboard", {0.0f, kTopDeck + 0.45f, kDeckHalf + 0.05f}, {2.6f, 0.9f, 0.1f}, frame, true, tag);

    // The top deck's rear tilts down onto the lower deck; the rear flap folds down to the road.
    SceneObject& topHinge = marker(s, "TopRampHinge", &root, {0.0f, kTopDeck, kTopHingeZ});
    // Half the plate's thickness below the hinge, so its top face passes through the axis and
    // stays flush with the fixed deck at the joint at any tilt.
    part(s, topHinge, "TopRamp", {0.0f, -0.05f, -kTopRampLength * 0.5f}, {2.6f, 0.1f, kTopRampLength}, plate, true, tag);
    for (const float x : {-1.0f, 1.0f})
        part(s, topHinge, "TopRampRail", {x * 1.36f, 0.12f, -kTopRampLength * 0.5f}, {0.14f, 0.24f, kTopRampLength}, frame, true, tag);
    SceneObject& flapHinge = marker(s, "RearFlapHinge", &root, {0.0f, kLowerDeck, -kDeckHalf});
    part(s, flapHinge, "RearFlap", {0.0f, -0.04f, -kFlapLength * 0.5f}, {2.3f, 0.08f, kFlapLength}, plate, true, tag);

    auto& rig = root.addComponent<TransporterRig>();
    // Each moving part holds its transform, closed angles and open angles. The plates reach
    // towards -Z from their hinges, so a negative X angle lowers the far end.
    rig.topRamp = {topHinge.transform(), Vec3(0.0f), Vec3(-kTopRampTilt, 0.0f, 0.0f)};
    // Closed at 90 degrees, the flap stands straight up behind the lower deck.
    rig.bottomRamp = {flapHinge.transform(), Vec3(90.0f, 0.0f, 0.0f), Vec3(-kFlapTilt, 0.0f, 0.0f)};
    // The flap's closed pose is not the zero rotation, unlike the top ramp's and the doors', so it
    // has to be applied here for the model to start shut.
    flapHinge.transform().setLocalRotation(eulerToQuat(rig.bottomRamp.closedEuler));
    m.parts = &rig;

    if (enclosed) {
        // 3.8 m up. A load car's cabin tops out at 1.5 m, so on the top deck at 2.25 it reaches
        // 3.75 and clears the roof by 5 cm.
        const float wallTop = kTopDeck + 1.55f;
        for (const float x : {-1.0f, 1.0f})
            part(s, root, "Wall", {x * 1.47f, (kLowerDeck + wallTop) * 0.5f, 0.0f}, {0.06f, wallTop - kLowerDeck, 2.0f * kDeckHalf}, frame, true,
                 tag);
        part(s, root, "Roof", {0.0f, wallTop + 0.04f, 0.0f}, {3.0f, 0.08f, 2.0f * kDeckHalf}, frame, false, tag);
        part(s, root, "RoofStripe", {0.0f, wallTop - 0.5f, 0.0f}, {3.0f, 0.3f, 2.0f * kDeckHalf - 0.2f},
             material(e, "TransporterStripe", {0.85f, 0.2f, 0.15f}), false, "Untagged");
        for (const float side : {-1.0f, 1.0f}) {
            // The hinges stand 14 cm behind the deck because the upright flap takes up z -6.2 to
            // -6.28; the doors start at -6.31 and so close behind it.
            SceneObject& hinge = marker(s, side < 0 ? "DoorHingeL" : "DoorHingeR", &root, {side * 1.47f, 0.0f, -kDeckHalf - 0.14f});
            // Each leaf is 1.47 m wide and hangs inwards from its hinge, so the two meet on the
            // centre line.
            part(s, hinge, "Door", {-side * 0.735f, (kLowerDeck + wallTop) * 0.5f, 0.0f}, {1.47f, wallTop - kLowerDeck, 0.06f}, frame, true, tag);
            // The signs mirror each other so that both leaves swing out to the rear, a little past
            // square, and leave the opening free.
            rig.doors.push_back({hinge.transform(), Vec3(0.0f), Vec3(0.0f, side < 0 ? 100.0f : -100.0f, 0.0f)});
        }
    }

    // The three slots, with a trigger where a car's nose comes to rest, and their guide strips.
    Material* colors[3] = {&material(e, "GuideGreen", {0.2f, 0.95f, 0.3f}, {0.1f, 0.8f, 0.2f}),
                           &material(e, "GuideYellow", {1.0f, 0.85f, 0.1f}, {0.9f, 0.7f, 0.05f}),
                           &material(e, "GuideBlue", {0.2f, 0.6f, 1.0f}, {0.1f, 0.45f, 0.95f})};
    const Vec3 ground{0.0f, 0.0f, -kDeckHalf - kFlapLength - 4.0f};
    // The tilt shortens the flap's reach to about 1.62 m, so its foot is at z = -7.82 rather than
    // -7.9.
    const Vec3 flapFoot{0.0f, 0.0f, -kDeckHalf - kFlapLength * std::cos(glm::radians(kFlapTilt))};
    const Vec3 deckRear{0.0f, kLowerDeck, -kDeckHalf};
    for (int car = 0; car < 3; ++car) {
        // The second slot hangs on the hinge so that it moves with the ramp. Its place is
        // converted to the hinge's frame: z -3.8 becomes -3.3, and y becomes 0.
        SceneObject& slotParent = car == 1 ? topHinge : root;
        Vec3 at = TransporterModel::slotPosition(car);
        if (car == 1) at = at - Vec3(0.0f, kTopDeck, kTopHingeZ); // in the tilting deck's frame
        SceneObject& slot = marker(s, "Slot" + std::to_string(car + 1), &slotParent, at);
        // Covers 1.5 to 2.0 m ahead of the slot. A load car is 3.8 m long, so its nose is at 1.9,
        // inside the trigger, when the car is centred on its place.
        auto& trig = slot.addComponent<BoxCollider>(Vec3(1.2f, 0.9f, 0.5f), Vec3(0.0f, 0.6f, 1.75f));
        trig.isTrigger = true;
        slot.setActive(false);
        m.slots[static_cast<size_t>(car)] = &slot;
        auto& tracks = m.tracks[static_cast<size_t>(car)];
        const std::string n = "Guide" + std::to_string(car + 1) + "_";
        // The road and flap strips belong to the root, not the flap, and are laid for the flap's
        // open position.
        tracks.push_back(&guide(s, root, n + "Road", ground, flapFoot, *colors[car]));
        tracks.push_back(&guide(s, root, n + "Flap", flapFoot, deckRear, *colors[car]));
        if (car == 2) {
            tracks.push_back(&guide(s, root, n + "Deck", deckRear, TransporterModel::slotPosition(2) + Vec3(0.0f, 0.0f, 1.9f), *colors[car]));
        } else {
            // Along the tilting deck (it is tilted whenever these show) and, for the first car, on to the front.
            const Vec3 tip{0.0f, 0.0f, -kTopRampLength};
            // The second car's strips stop at its nose, z = -1.4 from the hinge. The first car's
            // run up to the hinge and continue on the fixed deck, so it has four guides and the
            // others three; go by the vector's size.
            tracks.push_back(&guide(s, topHinge, n + "Ramp", tip, car == 1 ? Vec3(0.0f, 0.0f, at.z + 1.9f) : Vec3(0.0f), *colors[car]));
            if (car == 0)
                tracks.push_back(&guide(s, root, n + "Top", {0.0f, kTopDeck, kTopHingeZ}, TransporterModel::slotPosition(0) + Vec3(0.0f, 0.0f, 1.9f),
                                        *colors[car]));
        }
    }
    return m;
}

SceneObject& buildLoadCar(Scene& s, const std::string& name, SceneObject* parent, const Vec3& color) {
    VehicleSpec v;
    v.name = name;
    v.tag = "Player";
    v.layer = "Drivable";
    v.mass = 1100.0f;
    v.width = 1.6f;
    v.height = 1.1f;
    v.length = 3.8f;
    v.groundClearance = 0.28f;
    v.chassisHeight = 0.4f;
    v.axles = 2;
    v.frontAxleZ = 1.25f;
    v.wheelbase = 2.45f;
    v.track = 1.36f;
    v.wheelRadius = 0.3f;
    v.wheelWidth = 0.2f;
    v.suspensionLength = 0.2f;
    v.suspensionTravel = 0.15f;
    v.drivetrain.maxTorque = 240.0f;
    v.drivetrain.idleRpm = 800.0f;
    v.drivetrain.peakTorqueRpm = 2500.0f;
    v.drivetrain.maxRpm = 6000.0f;
    v.drivetrain.gearRatios = {3.5f, 2.1f, 1.4f, 1.0f, 0.8f};
    v.drivetrain.reverseRatio = 3.4f;
    v.drivetrain.finalDrive = 4.1f;
    // Wide apart from the shift-down point to prevent hunting between gears: changing from first
    // to second at 5000 rpm drops the engine to 3000, still well above 2000, and the higher gears
    // drop it less.
    v.drivetrain.shiftUpRpm = 5000.0f;
    v.drivetrain.shiftDownRpm = 2000.0f;
    v.drivetrain.engineBrakeTorque = 60.0f;
    v.maxSpeed = 50.0f;
    v.reverseSpeedLimit = 12.0f;
    v.maxSteerAngle = 38.0f;
    v.highSpeedSteerAngle = 12.0f;
    v.brakeDeceleration = 7.0f;
    v.frontalArea = 2.2f;
    v.dragCoefficient = 0.33f;
    v.centerOfMassHeight = 0.45f;
    v.color = color;
    // The loop below finds the main collider by the name "Chassis", so that name has to match what
    // buildVehicle creates. It runs before the cabin is added and leaves the cabin's tag alone.
    SceneObject& root = buildVehicle(s, v, parent);
    // One collider answers to "Player" for the slots and checkpoints, as on the garage vehicles.
    for (Collider* c : root.getComponentsInChildren<Collider>(true))
        c->sceneObject().tag = c->sceneObject().name == "Chassis" ? "Player" : "Untagged";
    Material& glass = material(s.engine(), "VehicleGlass", {0.16f, 0.24f, 0.32f}, {0.03f, 0.05f, 0.08f});
    ShapeSpec cabin;
    cabin.size = {v.width * 0.9f, 0.4f, 2.0f};
    // Rests on the body's top at 1.1 m. The enclosed transporter's headroom depends on this
    // height.
    cabin.position = {0.0f, v.height + 0.2f, -0.3f};
    shapeObject(s, "Cabin", &root, cabin, glass);
    VehicleCameraConfig& cam = root.addComponent<ChaseCameraSettings>().config;
    cam.distance = 8.0f;
    cam.height = 3.5f;
    cam.aimHeight = 1.0f;
    cam.pitchAngle = 6.0f;
    auto& shift = root.addComponent<ShiftToCar>();
    shift.vehicle = *root.getComponent<VehicleController>();
    return root;
}

} // namespace hh
