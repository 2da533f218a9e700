#include "scenes/machine_models.h"

#include "missions/forklift_controller.h"
#include "missions/mission_layers.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_builder.h"
#include "platform/vehicle/vehicle_controller.h"
#include "scenes/scene_kit.h"
#include "vehicle/chase_camera_settings.h"

#include <string>

namespace hh {

namespace {

VehicleSpec forkliftSpec() {
    VehicleSpec s = busSpec();
    s.name = "Forklift";
    s.tag = "Untagged"; // not "Player": driving it into the bay must not finish the level
    s.layer = "Default";
    s.mass = 3600.0f;
    s.width = 1.3f;
    s.height = 2.2f;
    s.length = 2.5f;
    s.groundClearance = 0.12f;
    s.chassisHeight = 0.6f;
    s.frontAxleZ = 0.75f;
    s.wheelbase = 1.5f;
    s.track = 1.05f;
    s.wheelRadius = 0.32f;
    s.wheelWidth = 0.26f;
    s.suspensionLength = 0.15f;
    s.suspensionTravel = 0.08f;
    s.maxSpeed = 16.0f;
    s.reverseSpeedLimit = 10.0f;
    s.maxSteerAngle = 42.0f;
    s.highSpeedSteerAngle = 30.0f;
    s.frontalArea = 2.5f;
    s.centerOfMassHeight = 0.45f;
    s.centerOfMassZ = -0.3f;
    s.drivetrain.maxTorque = 900.0f;
    s.color = {0.95f, 0.68f, 0.08f};
    return s;
}

void part(Scene& s, SceneObject& parent, const std::string& name, const Vec3& at, const Vec3& size, Material& m,
          MeshShape shape = MeshShape::Box) {
    ShapeSpec p;
    p.shape = shape;
    p.size = size;
    p.position = at;
    shapeObject(s, name, &parent, p, m);
}

SceneObject& buildForklift(Scene& s) {
    Engine& e = s.engine();
    const VehicleSpec spec = forkliftSpec();
    SceneObject& root = buildVehicle(s, spec);
    // Its wheels ride over the drop markers' slabs, which only loads are meant to meet.
    if (auto* vc = root.getComponent<VehicleController>())
        vc->groundMask &= ~Layers::bit(e.layers().index(kMarkerLayer));
    Material& steel = material(e, "ForkSteel", {0.22f, 0.22f, 0.24f});
    Material& guard = material(e, "ForkliftGuard", {0.12f, 0.12f, 0.13f});
    Material& yellow = material(e, "ForkliftYellow", spec.color);
    Material& seat = material(e, "ForkliftSeat", {0.15f, 0.15f, 0.16f});
    const float top = spec.groundClearance + spec.chassisHeight;
    const float front = spec.length * 0.5f;
    // The vehicle package's body box would hide the open cab: a low bonnet, a counterweight at the back,
    // the seat and the overhead guard on four posts instead.
    if (auto* body = root.findChild("Body"); body && body->getComponent<MeshRenderer>())
        body->getComponent<MeshRenderer>()->visible = false;
    part(s, root, "Bonnet", {0.0f, top + 0.15f, 0.1f}, {spec.width - 0.1f, 0.3f, spec.length - 0.9f}, yellow);
    part(s, root, "Counterweight", {0.0f, top + 0.35f, -front + 0.35f}, {spec.width, 0.7f, 0.7f}, yellow);
    part(s, root, "Seat", {0.0f, top + 0.3f, -0.2f}, {0.6f, 0.5f, 0.5f}, seat);
    for (const float x : {-0.55f, 0.55f})
        for (const float z : {-0.75f, 0.55f}) part(s, root, "GuardPost", {x, top + 0.8f, z}, {0.07f, 1.6f, 0.07f}, guard);
    part(s, root, "GuardRoof", {0.0f, top + 1.6f, -0.1f}, {1.2f, 0.06f, 1.45f}, guard);
    // The mast at the front, and the forks that run up and down it.
    const float mastZ = front + 0.08f;
    for (const float x : {-0.42f, 0.42f}) part(s, root, "Mast", {x, 1.25f, mastZ}, {0.1f, 2.5f, 0.14f}, steel);
    part(s, root, "MastTop", {0.0f, 2.45f, mastZ}, {0.94f, 0.1f, 0.14f}, steel);
    SceneObject& forks = s.createObject("Forks", &root);
    forks.tag = ForkliftController::kForksTag;
    forks.transform().setLocalPosition({0.0f, 0.1f, mastZ + 0.65f});
    // The claw: one solid box over both blades, part of the forklift's body.
    forks.addComponent<BoxCollider>(Vec3(0.9f, 0.06f, 1.1f));
    part(s, forks, "Carriage", {0.0f, 0.45f, -0.6f}, {1.0f, 0.9f, 0.06f}, steel);
    for (const float x : {-0.3f, 0.3f}) part(s, forks, "Blade", {x, 0.0f, 0.0f}, {0.12f, 0.05f, 1.1f}, steel);
    marker(s, "ArrowAnchor", &root, {0.0f, spec.height + 1.5f, 0.0f});
    VehicleCameraConfig& cam = root.addComponent<ChaseCameraSettings>().config;
    // High behind the guard roof: the forks and what they carry show over it.
    cam.distance = 6.5f;
    cam.height = 6.0f;
    cam.aimHeight = 0.6f;
    cam.pitchAngle = 0.0f;
    root.addComponent<ForkliftController>().forks = &forks.transform();
    return root;
}

} // namespace

void registerMachineTemplates(Engine& engine) {
    engine.templates().add(kForkliftTemplate, [](Scene& s) -> SceneObject& { return buildForklift(s); });
}

CraneParts buildStaticCrane(Scene& s, SceneObject& parent, const Vec3& position, float yaw) {
    Engine& e = s.engine();
    Material& paint = material(e, "CraneYellow", {0.95f, 0.72f, 0.1f});
    Material& steel = material(e, "CraneSteel", {0.3f, 0.3f, 0.32f});
    Material& concrete = material(e, "CraneFooting", {0.62f, 0.6f, 0.57f});
    Material& cable = material(e, "CraneCable", {0.08f, 0.08f, 0.08f});
    Material& hookPaint = material(e, "CraneHook", {0.85f, 0.2f, 0.1f});
    CraneParts c;
    SceneObject& root = marker(s, "StaticCrane", &parent, position, yaw);
    c.root = &root;
    c.jibHeight = kCraneJibHeight;
    ShapeSpec footing;
    footing.size = {4.0f, 0.6f, 4.0f};
    footing.position = {0.0f, 0.3f, 0.0f};
    footing.solid = Solid::Static;
    shapeObject(s, "Footing", &root, footing, concrete);
    ShapeSpec tower;
    tower.size = {1.6f, kCraneJibHeight, 1.6f};
    tower.position = {0.0f, kCraneJibHeight * 0.5f, 0.0f};
    tower.solid = Solid::Static;
    shapeObject(s, "Tower", &root, tower, paint);
    // Lattice bands up the tower, so that it reads as a crane and not a pillar.
    for (int i = 1; i < 9; ++i)
        part(s, root, "TowerBand", {0.0f, 2.0f * static_cast<float>(i), 0.0f}, {1.7f, 0.12f, 1.7f}, steel);
    // The jib turns about its own z axis, which points up; under it the arm has the usual axes again.
    SceneObject& jib = s.createObject("Jib", &root);
    jib.transform().setLocalPosition({0.0f, kCraneJibHeight + 0.5f, 0.0f});
    jib.transform().setLocalEulerAngles({-90.0f, 0.0f, 0.0f});
    c.jib = &jib.transform();
    SceneObject& arm = s.createObject("Arm", &jib);
    arm.transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});
    part(s, arm, "Boom", {0.0f, 0.3f, 11.0f}, {1.1f, 0.9f, 26.0f}, paint);
    part(s, arm, "CounterJib", {0.0f, 0.3f, -5.0f}, {1.1f, 0.7f, 8.0f}, paint);
    part(s, arm, "Counterweight", {0.0f, -0.4f, -8.0f}, {2.0f, 1.6f, 2.0f}, concrete);
    part(s, arm, "Cab", {1.2f, -0.6f, 1.0f}, {1.4f, 1.5f, 1.8f}, material(e, "CraneCab", {0.2f, 0.3f, 0.4f}));
    part(s, arm, "Peak", {0.0f, 2.5f, 0.0f}, {0.8f, 4.0f, 0.8f}, paint);
    SceneObject& trolley = s.createObject("Trolley", &arm);
    trolley.transform().setLocalPosition({0.0f, -0.5f, 10.0f});
    c.trolley = &trolley.transform();
    part(s, trolley, "Carriage", {0.0f, 0.1f, 0.0f}, {1.3f, 0.4f, 1.4f}, steel);
    SceneObject& rope = s.createObject("Rope", &trolley);
    rope.transform().setLocalScale({1.0f, 6.0f, 1.0f});
    ShapeSpec line;
    line.size = {0.08f, 1.0f, 0.08f};
    line.position = {0.0f, -0.5f, 0.0f}; // hangs down from the trolley: the scale is its length
    line.castShadows = false;
    shapeObject(s, "Cable", &rope, line, cable);
    c.rope = &rope.transform();
    SceneObject& hook = s.createObject("Hook", &trolley);
    hook.tag = "craneHook";
    hook.setLayer(kClawLayer);
    hook.transform().setLocalPosition({0.0f, -6.0f - kCraneHookGap, 0.0f});
    // A kinematic body: it meets the loads' triggers wherever the crane moves it.
    hook.addComponent<RigidBody>(200.0f).setKinematic(true);
    hook.addComponent<BoxCollider>(Vec3(0.7f, 0.5f, 0.7f));
    part(s, hook, "Block", {0.0f, 0.15f, 0.0f}, {0.7f, 0.5f, 0.5f}, hookPaint);
    part(s, hook, "Spreader", {0.0f, -0.15f, 0.0f}, {2.3f, 0.15f, 5.6f}, steel);
    c.hook = &hook.transform();
    return c;
}

SceneObject& buildPallet(Scene& s, SceneObject& parent, const Vec3& position, float yaw, int look) {
    Engine& e = s.engine();
    static const Vec3 crateColors[] = {{0.72f, 0.5f, 0.28f}, {0.25f, 0.45f, 0.75f}, {0.7f, 0.2f, 0.18f}, {0.3f, 0.6f, 0.3f}};
    Material& wood = material(e, "PalletWood", {0.6f, 0.45f, 0.28f});
    const Vec3 crateColor = crateColors[static_cast<size_t>(look) % std::size(crateColors)];
    Material& crate = material(e, "PalletCrate" + std::to_string(look % 4), crateColor);
    SceneObject& load = marker(s, "Pallet", &parent, position, yaw);
    load.setLayer(kLoadLayer);
    // Deck and runners: the forks slide in between the runners.
    part(s, load, "Deck", {0.0f, 0.13f, 0.0f}, {1.2f, 0.04f, 1.2f}, wood);
    for (const float x : {-0.5f, 0.0f, 0.5f}) part(s, load, "Runner", {x, 0.05f, 0.0f}, {0.14f, 0.1f, 1.2f}, wood);
    part(s, load, "Crate", {0.0f, 0.6f, 0.0f}, {1.05f, 0.9f, 1.05f}, crate);
    part(s, load, "Band", {0.0f, 0.6f, 0.0f}, {1.07f, 0.08f, 1.07f}, material(e, "CrateBand", {0.15f, 0.15f, 0.15f}));
    // The trigger reaches below the pallet, so that lowered forks bring it down onto a marker.
    auto& volume = load.addComponent<BoxCollider>(Vec3(1.3f, 1.6f, 1.3f), Vec3(0.0f, 0.6f, 0.0f));
    volume.isTrigger = true;
    return load;
}

SceneObject& buildContainer(Scene& s, SceneObject& parent, const Vec3& position, float yaw, int look) {
    Engine& e = s.engine();
    static const Vec3 colors[] = {{0.75f, 0.18f, 0.12f}, {0.12f, 0.35f, 0.7f}, {0.15f, 0.55f, 0.3f}, {0.85f, 0.55f, 0.1f}};
    const Vec3 color = colors[static_cast<size_t>(look) % std::size(colors)];
    Material& paint = material(e, "Container" + std::to_string(look % 4), color);
    Material& ribs = material(e, "ContainerRib" + std::to_string(look % 4), color * 0.7f);
    SceneObject& load = marker(s, "Container", &parent, position + Vec3(0.0f, kContainerHeight, 0.0f), yaw);
    load.setLayer(kLoadLayer);
    part(s, load, "Box", {0.0f, -kContainerHeight * 0.5f, 0.0f}, {2.4f, kContainerHeight, 6.0f}, paint);
    for (int i = 0; i < 7; ++i)
        part(s, load, "Rib", {0.0f, -kContainerHeight * 0.5f, -2.7f + 0.9f * static_cast<float>(i)}, {2.46f, kContainerHeight - 0.1f, 0.08f}, ribs);
    // From its floor to a little above its roof, where the hook comes down into it.
    auto& volume = load.addComponent<BoxCollider>(Vec3(2.4f, kContainerHeight + 0.3f, 6.0f),
                                                  Vec3(0.0f, -kContainerHeight * 0.5f + 0.15f, 0.0f));
    volume.isTrigger = true;
    return load;
}

SceneObject& buildDropMarker(Scene& s, SceneObject& parent, const Vec3& position, float yaw, const Vec2& size, float reach,
                             const char* tag) {
    Engine& e = s.engine();
    Material& glow = material(e, "DropMarker", {0.2f, 0.9f, 0.4f}, {0.1f, 0.6f, 0.25f}, 0.7f);
    ShapeSpec pad;
    pad.size = {size.x, 0.04f, size.y};
    pad.position = position + Vec3(0.0f, 0.03f, 0.0f);
    pad.yaw = yaw;
    pad.castShadows = false;
    SceneObject& m = shapeObject(s, "DropMarker", &parent, pad, glow);
    m.tag = tag;
    m.setLayer(kMarkerLayer);
    m.addComponent<BoxCollider>(Vec3(size.x, reach, size.y), Vec3(0.0f, reach * 0.5f, 0.0f));
    return m;
}

} // namespace hh
