/*
 * Assembles mission models from boxes, cylinders, spheres and capsules placed relative to a parent
 * object. The builders pick named materials, then call small helpers that fill in a shape
 * description and hand it to the scene kit. Parts that must turn later hang from empty pivot
 * objects: a figure's joints and the plane's cargo door. Ground level is y = 0 of the parent, +Z
 * is forward for the vehicles and figures, and the cylinders have their axis along local X until
 * they are rotated.
 */
#include "scenes/mission_models.h"

#include "missions/figure_pose.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "scenes/scene_kit.h"

namespace hh {

namespace {

// Position and yaw are relative to `parent`. A cylinder's size.x is its length, so a yaw of 90
// lays it along Z, as for the tanker's tank, while wheels need no yaw because their axle already
// runs along X.
SceneObject& part(Scene& s, SceneObject& parent, const std::string& name, MeshShape shape, const Vec3& size,
                  const Vec3& at, Material& m, float yaw = 0.0f) {
    ShapeSpec spec;
    spec.shape = shape;
    spec.size = size;
    spec.position = at;
    spec.yaw = yaw;
    return shapeObject(s, name, &parent, spec, m);
}

/// A pivot at `at` with the limb hanging down from it.
SceneObject& limb(Scene& s, SceneObject& parent, const std::string& name, const Vec3& at, const Vec3& size, Material& m) {
    // The shape is lowered by half its length so that its top end sits on the pivot, and turning
    // the pivot swings it like a joint. A leg 0.9 long on a hip at 0.92 ends 0.02 above the
    // ground.
    SceneObject& pivot = marker(s, name, &parent, at);
    part(s, pivot, name + "Shape", MeshShape::Capsule, size, {0.0f, -size.y * 0.5f, 0.0f}, m);
    return pivot;
}

Material& kit(Engine& e, const std::string& name, const Vec3& c) { return material(e, name, c); }

} // namespace

// Legs hang from the body, but head and arms hang from the torso, so leaning the torso carries
// them along and leaves the legs in place. Offsets of head and arms are therefore measured from
// the hip height of 0.92: the shoulders at 0.58 end up 1.5 above the ground.
SceneObject& buildPedestrianFigure(Scene& s, SceneObject& figure, int variant) {
    Engine& e = s.engine();
    static const Vec3 shirts[] = {{0.82f, 0.22f, 0.2f}, {0.2f, 0.45f, 0.8f}, {0.25f, 0.62f, 0.3f}, {0.9f, 0.72f, 0.2f},
                                  {0.55f, 0.3f, 0.65f}};
    static const Vec3 skins[] = {{0.93f, 0.76f, 0.62f}, {0.62f, 0.45f, 0.32f}, {0.4f, 0.28f, 0.2f}};
    // The sign is dropped because the value indexes the colour tables. Five shirts and three skins
    // give 15 combinations before they repeat: variant -4 becomes 4, which takes shirt 4 and skin
    // 1.
    const int v = variant < 0 ? -variant : variant;
    // The index is part of the material name, so figures in different colours never ask for the
    // same name.
    Material& shirt = kit(e, "FigureShirt" + std::to_string(v % 5), shirts[v % 5]);
    Material& skin = kit(e, "FigureSkin" + std::to_string(v % 3), skins[v % 3]);
    Material& trousers = kit(e, "FigureTrousers", {0.18f, 0.2f, 0.28f});
    Material& hair = kit(e, "FigureHair", {0.15f, 0.1f, 0.07f});

    SceneObject& body = marker(s, "Body", &figure, Vec3(0.0f));
    SceneObject& legL = limb(s, body, "LegL", {-0.12f, 0.92f, 0.0f}, {0.16f, 0.9f, 0.16f}, trousers);
    SceneObject& legR = limb(s, body, "LegR", {0.12f, 0.92f, 0.0f}, {0.16f, 0.9f, 0.16f}, trousers);
    SceneObject& torso = marker(s, "Torso", &body, {0.0f, 0.92f, 0.0f});
    part(s, torso, "TorsoShape", MeshShape::Box, {0.44f, 0.62f, 0.24f}, {0.0f, 0.32f, 0.0f}, shirt);
    SceneObject& head = marker(s, "Head", &torso, {0.0f, 0.66f, 0.0f});
    part(s, head, "HeadShape", MeshShape::Sphere, Vec3(0.26f), {0.0f, 0.15f, 0.0f}, skin);
    // Set slightly back from the head's centre, which leaves the face on the +Z side uncovered.
    part(s, head, "Hair", MeshShape::Sphere, {0.26f, 0.1f, 0.24f}, {0.0f, 0.27f, -0.04f}, hair);
    SceneObject& armL = limb(s, torso, "ArmL", {-0.29f, 0.58f, 0.0f}, {0.12f, 0.62f, 0.12f}, shirt);
    SceneObject& armR = limb(s, torso, "ArmR", {0.29f, 0.58f, 0.0f}, {0.12f, 0.62f, 0.12f}, shirt);

    // The pose component works on the pivots, not on the visible shapes, so it must be given each
    // transform here; the shapes follow as children.
    auto& anim = figure.addComponent<Animator>();
    addFigureStates(anim);
    auto& pose = figure.addComponent<FigurePose>();
    pose.animator = anim;
    pose.body = body.transform();
    pose.torso = torso.transform();
    pose.head = head.transform();
    pose.armL = armL.transform();
    pose.armR = armR.transform();
    pose.legL = legL.transform();
    pose.legR = legR.transform();
    return figure;
}

namespace {

// Places a left and a right wheel for each z in `zs`, raised by half the diameter so that they
// touch the ground. Numbering runs on across the axles: three z values give Wheel0 to Wheel5, with
// even numbers on the left (-X).
void wheels(Scene& s, SceneObject& parent, const std::vector<float>& zs, float halfTrack, float diameter) {
    Material& tyre = kit(s.engine(), "MissionTyre", {0.08f, 0.08f, 0.09f});
    int i = 0;
    for (float z : zs) {
        for (float side : {-1.0f, 1.0f}) {
            part(s, parent, "Wheel" + std::to_string(i++), MeshShape::Cylinder, {0.45f, diameter, diameter},
                 {side * halfTrack, diameter * 0.5f, z}, tyre);
        }
    }
}

} // namespace

void buildFuelTanker(Scene& s, SceneObject& parent) {
    Engine& e = s.engine();
    Material& cab = kit(e, "TankerCab", {0.85f, 0.2f, 0.15f});
    Material& chrome = kit(e, "TankerTank", {0.82f, 0.84f, 0.86f});
    Material& dark = kit(e, "TankerChassis", {0.15f, 0.15f, 0.17f});
    Material& glass = material(e, "TankerGlass", {0.2f, 0.3f, 0.4f}, Vec3(0.0f), 0.85f);
    part(s, parent, "Chassis", MeshShape::Box, {2.3f, 0.4f, 10.0f}, {0.0f, 0.85f, 0.0f}, dark);
    part(s, parent, "Cab", MeshShape::Box, {2.4f, 2.3f, 2.4f}, {0.0f, 2.15f, 3.6f}, cab);
    // The cab's front face is at z = 4.8 (3.6 + 1.2), so the pane reaches 0.05 beyond it and stays
    // visible.
    part(s, parent, "Windscreen", MeshShape::Box, {2.2f, 0.9f, 0.06f}, {0.0f, 2.65f, 4.82f}, glass);
    part(s, parent, "Tank", MeshShape::Cylinder, {6.6f, 2.2f, 2.2f}, {0.0f, 2.25f, -1.4f}, chrome, 90.0f);
    // The bands are 0.1 wider in diameter than the tank, so they stand 0.05 proud of it all round.
    part(s, parent, "TankBandFront", MeshShape::Cylinder, {0.2f, 2.3f, 2.3f}, {0.0f, 2.25f, 1.0f}, cab, 90.0f);
    part(s, parent, "TankBandRear", MeshShape::Cylinder, {0.2f, 2.3f, 2.3f}, {0.0f, 2.25f, -3.8f}, cab, 90.0f);
    part(s, parent, "Walkway", MeshShape::Box, {0.6f, 0.08f, 6.0f}, {0.0f, 3.4f, -1.4f}, dark);
    wheels(s, parent, {3.4f, -2.6f, -3.9f}, 1.05f, 1.0f);
}

// Positions follow from the body's measurements, so the dressing fits vehicles of different sizes.
// Everything goes under one child object and moves with the vehicle.
void buildFoodTruckDressing(Scene& s, SceneObject& vehicle, float halfWidth, float height, float length) {
    Engine& e = s.engine();
    Material& hatch = kit(e, "FoodHatch", {0.25f, 0.2f, 0.16f});
    Material& flap = kit(e, "FoodFlap", {0.95f, 0.85f, 0.3f});
    Material& awningA = kit(e, "FoodAwningRed", {0.9f, 0.2f, 0.2f});
    Material& awningB = kit(e, "FoodAwningWhite", {0.95f, 0.95f, 0.92f});
    Material& sign = material(e, "FoodSign", {1.0f, 0.6f, 0.15f}, {0.5f, 0.25f, 0.05f});
    SceneObject& dressing = marker(s, "FoodTruckDressing", &vehicle, Vec3(0.0f));
    // The small offset keeps the hatch's inner face just outside the body's side, so the two
    // surfaces do not coincide.
    const float x = halfWidth + 0.03f;
    const float hatchY = height * 0.62f;
    // Two fifths of the body length, capped at 3: a length of 6 gives 2.4, while 8 would give 3.2
    // and is cut to 3.
    const float hatchLen = std::min(3.0f, length * 0.4f);
    part(s, dressing, "ServingHatch", MeshShape::Box, {0.05f, 1.0f, hatchLen}, {x, hatchY, -0.4f}, hatch);
    part(s, dressing, "Counter", MeshShape::Box, {0.45f, 0.08f, hatchLen}, {x + 0.22f, hatchY - 0.55f, -0.4f}, awningB);
    SceneObject& flapObj = part(s, dressing, "HatchFlap", MeshShape::Box, {0.06f, 1.1f, hatchLen + 0.2f},
                                {x + 0.45f, hatchY + 0.75f, -0.4f}, flap);
    // Tilts the plate so that it looks propped open: its lower edge meets the hatch near the top,
    // and its upper edge points outward and up.
    flapObj.transform().setLocalRotation(eulerToQuat({0.0f, 0.0f, -60.0f}));
    for (int i = 0; i < 4; ++i) {
        // Centre of stripe i, with the four stripes filling the hatch length around z = -0.4. With
        // a length of 3 they are 0.75 wide and centred at -1.525, -0.775, -0.025 and 0.725.
        const float z = -0.4f - hatchLen * 0.5f + hatchLen * (static_cast<float>(i) + 0.5f) / 4.0f;
        SceneObject& stripe = part(s, dressing, "Awning" + std::to_string(i), MeshShape::Box,
                                   {1.0f, 0.04f, hatchLen / 4.0f}, {x + 0.45f, height * 0.92f, z}, i % 2 ? awningB : awningA);
        // The negative roll lowers the outer edge, so the awning slopes down away from the
        // vehicle.
        stripe.transform().setLocalRotation(eulerToQuat({0.0f, 0.0f, -18.0f}));
    }
    part(s, dressing, "RoofSign", MeshShape::Box, {0.12f, 0.7f, std::min(3.6f, length * 0.5f)},
         {0.0f, height + 0.4f, -0.2f}, sign);
}

// `variant` selects the roof colour modulo three, so 4 gives roof 1. It must not be negative,
// since it indexes the table with its sign kept.
void buildFoodStall(Scene& s, SceneObject& parent, int variant) {
    Engine& e = s.engine();
    static const Vec3 roofs[] = {{0.2f, 0.55f, 0.85f}, {0.85f, 0.35f, 0.2f}, {0.3f, 0.7f, 0.35f}};
    Material& wood = kit(e, "StallWood", {0.6f, 0.42f, 0.25f});
    Material& roof = kit(e, "StallRoof" + std::to_string(variant % 3), roofs[variant % 3]);
    Material& sign = material(e, "StallSign", {1.0f, 0.9f, 0.5f}, {0.35f, 0.3f, 0.1f});
    part(s, parent, "Counter", MeshShape::Box, {1.2f, 1.1f, 3.0f}, {0.0f, 0.55f, 0.0f}, wood);
    part(s, parent, "Back", MeshShape::Box, {0.15f, 2.4f, 3.0f}, {0.8f, 1.2f, 0.0f}, wood);
    part(s, parent, "PostL", MeshShape::Box, {0.12f, 2.4f, 0.12f}, {-0.5f, 1.2f, -1.4f}, wood);
    part(s, parent, "PostR", MeshShape::Box, {0.12f, 2.4f, 0.12f}, {-0.5f, 1.2f, 1.4f}, wood);
    part(s, parent, "Roof", MeshShape::Box, {2.2f, 0.12f, 3.4f}, {0.0f, 2.45f, 0.0f}, roof);
    part(s, parent, "Sign", MeshShape::Box, {0.1f, 0.5f, 2.4f}, {-0.6f, 2.8f, 0.0f}, sign);
}

void buildFuelTank(Scene& s, SceneObject& parent) {
    Engine& e = s.engine();
    Material& tank = kit(e, "FuelTankWhite", {0.9f, 0.9f, 0.88f});
    Material& stripe = kit(e, "FuelTankStripe", {0.15f, 0.55f, 0.3f});
    Material& pump = kit(e, "FuelPump", {0.85f, 0.75f, 0.15f});
    Material& dark = kit(e, "FuelHose", {0.1f, 0.1f, 0.1f});
    SceneObject& body = part(s, parent, "Tank", MeshShape::Cylinder, {6.0f, 3.6f, 3.6f}, {1.5f, 3.0f, 0.0f}, tank);
    // Turning about Z stands the cylinder upright: its length of 6 becomes the height, and with
    // the centre at y = 3 it reaches from the ground to 6. The stripe needs the same turn to wrap
    // around it.
    body.transform().setLocalRotation(eulerToQuat({0.0f, 0.0f, 90.0f}));
    SceneObject& band = part(s, parent, "Stripe", MeshShape::Cylinder, {0.5f, 3.7f, 3.7f}, {1.5f, 4.2f, 0.0f}, stripe);
    band.transform().setLocalRotation(eulerToQuat({0.0f, 0.0f, 90.0f}));
    part(s, parent, "Pump", MeshShape::Box, {0.7f, 1.8f, 1.0f}, {-1.0f, 0.9f, 0.0f}, pump);
    part(s, parent, "HoseReel", MeshShape::Cylinder, {0.3f, 0.8f, 0.8f}, {-1.4f, 1.2f, 0.0f}, dark);
}

SceneObject& buildCargoPlane(Scene& s, SceneObject& parent) {
    Engine& e = s.engine();
    Material& skin = kit(e, "PlaneSkin", {0.78f, 0.8f, 0.82f});
    Material& belly = kit(e, "PlaneBelly", {0.45f, 0.48f, 0.52f});
    Material& tail = kit(e, "PlaneTail", {0.15f, 0.3f, 0.65f});
    Material& glass = material(e, "PlaneGlass", {0.15f, 0.2f, 0.3f});
    part(s, parent, "Fuselage", MeshShape::Cylinder, {34.0f, 5.6f, 5.6f}, {0.0f, 4.6f, 0.0f}, skin, 90.0f);
    part(s, parent, "Nose", MeshShape::Sphere, {5.6f, 5.6f, 7.0f}, {0.0f, 4.6f, 17.0f}, skin);
    part(s, parent, "Cockpit", MeshShape::Box, {3.2f, 1.0f, 1.6f}, {0.0f, 6.4f, 17.6f}, glass);
    part(s, parent, "Belly", MeshShape::Box, {4.4f, 1.0f, 22.0f}, {0.0f, 2.0f, 0.0f}, belly);
    part(s, parent, "Wings", MeshShape::Box, {44.0f, 0.7f, 6.0f}, {0.0f, 7.2f, 2.0f}, skin);
    for (float x : {-14.0f, -7.0f, 7.0f, 14.0f}) {
        // The name carries the x position with its sign, from Engine-14 to Engine14, which keeps
        // the four apart.
        part(s, parent, "Engine" + std::to_string(static_cast<int>(x)), MeshShape::Cylinder, {4.0f, 1.6f, 1.6f},
             {x, 6.1f, 3.4f}, belly, 90.0f);
    }
    part(s, parent, "Fin", MeshShape::Box, {0.5f, 7.0f, 5.0f}, {0.0f, 10.0f, -15.5f}, tail);
    part(s, parent, "Tailplane", MeshShape::Box, {16.0f, 0.5f, 3.6f}, {0.0f, 13.2f, -16.5f}, tail);
    for (float z : {10.0f, -2.0f}) {
        // All the wheels here share one name, so a search by name cannot tell them apart.
        for (float x : {-2.2f, 2.2f}) part(s, parent, "Gear", MeshShape::Cylinder, {0.8f, 1.5f, 1.5f}, {x, 0.75f, z}, belly);
    }
    // The rear door: a ramp hinged at the bottom of the tail, closed upright, lowered to the ground.
    SceneObject& door = marker(s, "CargoDoor", &parent, {0.0f, 1.8f, -17.0f});
    // Raised by half its height so that its lower edge lies on the pivot. With the hinge 1.8 above
    // the ground and a ramp 5 long, the far edge touches down at about 21 degrees below
    // horizontal, a turn of roughly 111 degrees from upright.
    part(s, door, "Ramp", MeshShape::Box, {4.4f, 5.0f, 0.3f}, {0.0f, 2.5f, 0.0f}, belly);
    return door;
}

} // namespace hh
