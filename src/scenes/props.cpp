/*
 * Builds the level props in code and maps level object kinds to the templates that build them.
 * registerPropTemplates gives the engine's template store one factory per name, and propTemplate
 * returns five of those same names, so a name changed in one function must change in the other.
 * Each factory makes a root object, hangs any detail parts under it and returns the root. The five
 * level props carry their box collider on a root raised to stand on the ground, so child positions
 * count from the body's centre.
 */
#include "scenes/props.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "scenes/scene_kit.h"

namespace hh {

std::string propTemplate(LevelObject::Kind kind) {
    switch (kind) {
    case LevelObject::Kind::Cone: return "Props/Cone";
    case LevelObject::Kind::Barrier: return "Props/Barrier";
    case LevelObject::Kind::ParkedCar: return "Props/ParkedCar";
    case LevelObject::Kind::Crate: return "Props/Crate";
    case LevelObject::Kind::Bollard: return "Props/Bollard";
    default: return {};
    }
}

void registerPropTemplates(Engine& engine) {
    Templates& t = engine.templates();
    t.add("Props/Cone", [](Scene& s) -> SceneObject& {
        Engine& e = s.engine();
        // The collider's own object draws the cone, so a hit can repaint it.
        ShapeSpec body;
        body.shape = MeshShape::Cone;
        body.size = {0.45f, 0.75f, 0.45f};
        body.position = {0.0f, 0.375f, 0.0f};
        // Static only asks shapeObject for a box collider that is not a trigger; the RigidBody
        // added below is what lets the cone move.
        body.solid = Solid::Static;
        SceneObject& cone = shapeObject(s, "Cone", nullptr, body, material(e, "ConeOrange", {1.0f, 0.42f, 0.05f}));
        // Light enough to be knocked aside, as a real cone is; a hit still costs a chance.
        cone.addComponent<RigidBody>(4.0f);
        ShapeSpec band;
        band.shape = MeshShape::Cylinder;
        band.size = {0.12f, 0.32f, 0.32f};
        band.position = {0.0f, 0.05f, 0.0f};
        SceneObject& stripe = shapeObject(s, "Band", &cone, band, material(e, "ConeBand", {0.95f, 0.95f, 0.95f}));
        // A cylinder's axis runs along local x, so a quarter turn about z stands it upright and
        // the band rings the cone. ShapeSpec carries only a yaw, hence the separate rotation.
        stripe.transform().setLocalRotation(eulerToQuat({0.0f, 0.0f, 90.0f}));
        return cone;
    });
    t.add("Props/Barrier", [](Scene& s) -> SceneObject& {
        Engine& e = s.engine();
        ShapeSpec body;
        body.size = {2.4f, 0.9f, 0.5f};
        body.position = {0.0f, 0.45f, 0.0f};
        body.solid = Solid::Static;
        SceneObject& b = shapeObject(s, "Barrier", nullptr, body, material(e, "BarrierRed", {0.85f, 0.12f, 0.1f}));
        b.addComponent<RigidBody>(60.0f);
        ShapeSpec stripe;
        // Slightly larger than the body in x and z, so the stripe stands 1 cm proud of each side
        // instead of flickering in the same plane.
        stripe.size = {2.42f, 0.2f, 0.52f};
        stripe.position = {0.0f, 0.1f, 0.0f};
        shapeObject(s, "Stripe", &b, stripe, material(e, "BarrierWhite", {0.95f, 0.95f, 0.95f}));
        return b;
    });
    t.add("Props/ParkedCar", [](Scene& s) -> SceneObject& {
        Engine& e = s.engine();
        ShapeSpec body;
        body.size = {1.8f, 1.0f, 4.3f};
        body.position = {0.0f, 0.75f, 0.0f};
        body.solid = Solid::Static;
        SceneObject& car = shapeObject(s, "ParkedCar", nullptr, body, material(e, "CarBlue", {0.2f, 0.35f, 0.7f}));
        ShapeSpec cabin;
        cabin.size = {1.6f, 0.7f, 2.2f};
        // Spans 1.25 to 1.95 above the ground, resting on the body's top. It has no collider, so
        // only the body is solid.
        cabin.position = {0.0f, 0.85f, -0.2f};
        shapeObject(s, "Cabin", &car, cabin, material(e, "CarGlass", {0.25f, 0.3f, 0.38f}));
        for (int i = 0; i < 4; ++i) {
            ShapeSpec wheel;
            wheel.shape = MeshShape::Cylinder;
            wheel.size = {0.25f, 0.66f, 0.66f};
            // Odd i goes to +x and the first pair to +z. The height works out as 0.75 - 0.42 =
            // 0.33, half the wheel's 0.66, so the tyres just touch the ground.
            wheel.position = {(i % 2 ? 0.85f : -0.85f), -0.42f, (i < 2 ? 1.35f : -1.35f)};
            shapeObject(s, "Wheel", &car, wheel, material(e, "Tyre", {0.08f, 0.08f, 0.08f}));
        }
        return car;
    });
    t.add("Props/Crate", [](Scene& s) -> SceneObject& {
        ShapeSpec body;
        body.size = Vec3(1.2f);
        body.position = {0.0f, 0.6f, 0.0f};
        body.solid = Solid::Static;
        return shapeObject(s, "Crate", nullptr, body, material(s.engine(), "Crate", {0.6f, 0.45f, 0.25f}));
    });
    t.add("Props/Bollard", [](Scene& s) -> SceneObject& {
        ShapeSpec body;
        body.size = {0.3f, 1.0f, 0.3f};
        body.position = {0.0f, 0.5f, 0.0f};
        body.solid = Solid::Static;
        return shapeObject(s, "Bollard", nullptr, body, material(s.engine(), "BollardYellow", {0.95f, 0.8f, 0.1f}));
    });
    t.add("Props/HitMarker", [](Scene& s) -> SceneObject& {
        Engine& e = s.engine();
        // An empty root without a collider, so the marker cannot be hit itself; its origin is the
        // sign's centre.
        SceneObject& root = s.createObject("HitMarker");
        ShapeSpec sign;
        sign.size = {0.9f, 0.9f, 0.08f};
        shapeObject(s, "Sign", &root, sign, material(e, "HitMarkerRed", {0.95f, 0.15f, 0.1f}, {0.6f, 0.05f, 0.02f}));
        ShapeSpec mark;
        mark.size = {0.16f, 0.55f, 0.1f};
        // Set towards -z, the mark reaches 3 cm beyond the sign's -z face but stays buried at the
        // back, so the sign reads from one side only.
        mark.position = {0.0f, 0.08f, -0.02f};
        shapeObject(s, "Mark", &root, mark, material(e, "HitMarkerWhite", {1.0f, 1.0f, 1.0f}, {0.6f, 0.6f, 0.6f}));
        ShapeSpec dot;
        dot.size = {0.16f, 0.16f, 0.1f};
        dot.position = {0.0f, -0.3f, -0.02f};
        shapeObject(s, "Dot", &root, dot, material(e, "HitMarkerWhite", {1.0f, 1.0f, 1.0f}, {0.6f, 0.6f, 0.6f}));
        return root;
    });
}

} // namespace hh
