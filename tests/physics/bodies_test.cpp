// Bodies under gravity, the collider shapes they rest on, kinematic bodies following their
// Transforms, and velocities read and set.
#include "fixtures/physics_fixture.h"

#include <functional>

namespace hh::test {
namespace {

// Each test sets up a small scene, runs the simulation for a fixed time and checks where the
// bodies ended up. Expected heights come from the shapes: a body at rest has its origin as far
// above the ground at y = 0 as its lowest collider point lies below that origin. Other tests
// switch a body between kinematic and dynamic, set velocities directly, move a Transform by hand
// or add a collider late, and check that the simulation takes up the change.
class BodiesTest : public PhysicsTest {};

struct RestCase {
    const char* name;
    std::function<void(SceneObject&)> addShape;
    float restHeight; // of the object's origin above the ground
};

TEST_F(BodiesTest, EachShapeFallsAndComesToRestOnTheGround) {
    // The heights are half the box's 0.6 m, the sphere's radius and half the capsule's 2 m, which
    // is its full height with the caps. The offset box has its underside 0.5 m above the origin,
    // so the origin comes to rest 0.5 m below the ground.
    const std::vector<RestCase> cases = {
        {"box", [](SceneObject& o) { o.addComponent<BoxCollider>(Vec3(1.0f, 0.6f, 2.0f)); }, 0.3f},
        {"sphere", [](SceneObject& o) { o.addComponent<SphereCollider>(0.4f); }, 0.4f},
        {"capsule", [](SceneObject& o) { o.addComponent<CapsuleCollider>(0.3f, 2.0f); }, 1.0f},
        {"offset box", [](SceneObject& o) { o.addComponent<BoxCollider>(Vec3(1.0f), Vec3(0.0f, 1.0f, 0.0f)); }, -0.5f},
        {"compound",
         [](SceneObject& o) {
             // Two feet under a wide top: the body stands on the feet.
             o.addComponent<BoxCollider>(Vec3(3.0f, 0.2f, 1.0f));
             // The feet have no RigidBody of their own, so their boxes count towards the parent's
             // body. Their undersides lie at -0.5 - 0.4 = -0.9, well below the top's -0.1, which
             // gives the rest height of 0.9.
             for (float x : {-1.2f, 1.2f}) {
                 SceneObject& foot = o.scene().createObject("Foot", &o);
                 foot.transform().setLocalPosition({x, -0.5f, 0.0f});
                 foot.addComponent<BoxCollider>(Vec3(0.4f, 0.8f, 0.4f));
             }
         },
         0.9f},
    };
    Scene& s = emptyScene();
    addGround(s);
    std::vector<SceneObject*> bodies;
    float x = -20.0f;
    for (const RestCase& c : cases) {
        SceneObject& o = s.createObject(c.name);
        o.transform().setPosition({x, 4.0f, 0.0f});
        o.addComponent<RigidBody>(10.0f);
        c.addShape(o);
        bodies.push_back(&o);
        // 10 m between bodies that are at most 3 m wide, so none can disturb its neighbour.
        x += 10.0f;
    }
    runSeconds(4.0);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(bodies[i]->transform().position().y, cases[i].restHeight, 0.05f);
        EXPECT_LT(glm::length(bodies[i]->getComponent<RigidBody>()->velocity()), 0.05f);
        EXPECT_LT(angleBetween(bodies[i]->transform().rotation(), kIdentityRotation), 2.0f) << "stays upright";
    }
}

TEST_F(BodiesTest, TriangleMeshCarriesBodiesAndRampsRollThemDownhill) {
    Scene& s = emptyScene();
    SceneObject& road = s.createObject("Road");
    addRoadStrip(road, 10.0f, 40.0f, 8);
    SceneObject& ramp = s.createObject("Ramp");
    ramp.transform().setPosition({30.0f, 0.0f, 0.0f});
    ramp.transform().setEulerAngles({-20.0f, 0.0f, 0.0f}); // rises towards +Z
    addRoadStrip(ramp, 10.0f, 20.0f, 4);

    SceneObject& onRoad = addBox(s, "OnRoad", {0.0f, 2.0f, 10.0f}, Vec3(1.0f), 50.0f);
    SceneObject& ball = s.createObject("Ball");
    // The offset is turned with the ramp: 15 m up the slope and 1 m off its surface. With a radius
    // of 0.5 m the ball starts half a metre clear instead of inside the mesh.
    ball.transform().setPosition(Vec3(30.0f, 0.0f, 0.0f) + eulerToQuat({-20.0f, 0.0f, 0.0f}) * Vec3(0.0f, 1.0f, 15.0f));
    ball.addComponent<RigidBody>(5.0f);
    ball.addComponent<SphereCollider>(0.5f);
    const float startZ = ball.transform().position().z;

    runSeconds(2.0);
    EXPECT_NEAR(onRoad.transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(ball.transform().position().z, startZ - 2.0f) << "the ball rolls back down the ramp";
}

TEST_F(BodiesTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    Scene& s = emptyScene();
    addGround(s);
    SceneObject& pusher = addBox(s, "Pusher", {0.0f, 1.0f, 0.0f}, Vec3(2.0f), 1000.0f);
    RigidBody& pushBody = *pusher.getComponent<RigidBody>();
    pushBody.setKinematic(true);
    SceneObject& crate = addBox(s, "Crate", {0.0f, 0.5f, 3.0f}, Vec3(1.0f), 20.0f);
    runSeconds(0.5);

    // Moved by hand every step, like a path follower would, at 2 m/s along +Z.
    struct Mover : Component {
        // Moves by the step's own delta time, so the distance covered comes out at speed times
        // time: 2 s at 2 m/s is 4 m.
        void fixedUpdate() override { transform().translate({0.0f, 0.0f, 2.0f * engine().time().deltaTime()}); }
    };
    Mover& mover = pusher.addComponent<Mover>();
    runSeconds(2.0);
    // Stopped before the checks. No step runs between here and the velocity check, so the body
    // still reports the speed of its last move.
    mover.setEnabled(false);
    EXPECT_NEAR(pusher.transform().position().z, 4.0f, 1e-3f) << "physics never moves a kinematic body";
    EXPECT_NEAR(pushBody.velocity().z, 2.0f, 1e-3f) << "its velocity is how fast its Transform moved";
    // The pusher's front face is at z = 5 by now, 1 m ahead of its centre. A crate left where it
    // was would still be at z = 3.
    EXPECT_GT(crate.transform().position().z, 4.9f) << "the crate was pushed ahead";

    pushBody.setKinematic(false);
    pusher.transform().setPosition({0.0f, 5.0f, -10.0f});
    runSeconds(2.0);
    EXPECT_NEAR(pusher.transform().position().y, 1.0f, 0.05f) << "dynamic again, it falls from where it was put";
}

TEST_F(BodiesTest, VelocitiesAreReadAndSet) {
    Scene& s = emptyScene();
    SceneObject& o = addBox(s, "Drifter", {0.0f, 10.0f, 0.0f}, Vec3(1.0f), 1.0f);
    RigidBody& body = *o.getComponent<RigidBody>();
    // With gravity and angular drag off nothing changes the motion, so one second of travel equals
    // the velocity that was set.
    body.useGravity = false;
    body.angularDrag = 0.0f;
    body.setVelocity({3.0f, 0.0f, -1.0f});
    // Angular velocity is in radians per second; a quarter turn per second gives the yaw of 90
    // degrees checked below.
    body.setAngularVelocity({0.0f, radians(90.0f), 0.0f});
    runSeconds(1.0);
    EXPECT_NEAR(o.transform().position().x, 3.0f, 0.05f);
    EXPECT_NEAR(o.transform().position().z, -1.0f, 0.05f);
    EXPECT_NEAR(o.transform().position().y, 10.0f, 1e-3f);
    EXPECT_NEAR(body.velocity().x, 3.0f, 1e-3f);
    EXPECT_NEAR(o.transform().eulerAngles().y, 90.0f, 2.0f);

    // A velocity change is added as it is, without dividing by mass: -1 + 2 = 1 m/s along Z,
    // readable before the next step.
    body.addForce({0.0f, 0.0f, 2.0f}, ForceMode::VelocityChange);
    EXPECT_NEAR(body.velocity().z, 1.0f, 1e-3f);
}

TEST_F(BodiesTest, MovingADynamicBodysTransformTeleportsIt) {
    Scene& s = emptyScene();
    addGround(s);
    SceneObject& o = addBox(s, "Crate", {0.0f, 0.5f, 0.0f}, Vec3(1.0f), 10.0f);
    runSeconds(1.0);
    // The body has come to rest by now. It must take the new place and fall from there, neither
    // pulled back to the old one nor left hanging at 3 m.
    o.transform().setPosition({50.0f, 3.0f, 0.0f});
    runSeconds(2.0);
    EXPECT_NEAR(o.transform().position().x, 50.0f, 0.01f);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f);
}

TEST_F(BodiesTest, ColliderAddedToABodyLaterJoinsItsShape) {
    Scene& s = emptyScene();
    addGround(s);
    SceneObject& o = addBox(s, "Crate", {0.0f, 0.5f, 0.0f}, Vec3(1.0f), 10.0f);
    runSeconds(1.0);
    // Lifted first because the leg reaches 2 m below the crate's origin; at the resting height of
    // 0.5 m it would be created deep in the ground.
    o.transform().setPosition({0.0f, 4.0f, 0.0f});
    SceneObject& leg = s.createObject("Leg", &o);
    BoxCollider& legBox = leg.addComponent<BoxCollider>();
    legBox.size = Vec3(0.5f, 2.0f, 0.5f); // set after adding: the shape is built at the next step
    legBox.center = Vec3(0.0f, -1.0f, 0.0f);
    runSeconds(2.0);
    // The leg's box is centred 1 m down and is 2 m tall, so its foot is 2 m below the origin.
    // Without it the crate would settle at 0.5 m.
    EXPECT_NEAR(o.transform().position().y, 2.0f, 0.1f) << "the crate now stands on its new leg";
    EXPECT_EQ(o.getComponent<RigidBody>()->colliders().size(), 2u);
}

} // namespace
} // namespace hh::test
