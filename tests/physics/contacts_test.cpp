// Trigger and collision reports: who hears them, how often, with what, and what the layer matrix,
// ignored pairs and switching colliders off do to them.
#include "fixtures/physics_fixture.h"

#include <algorithm>

namespace hh::test {
namespace {

// Drops, drives and turns boxes and balls in small scenes and checks which enter and exit events
// each side hears. ContactJournal listeners add lines such as "Ball triggerEnter:Gate" (listener,
// event, other side) to the journal the fixture shares, and the tests tally those lines
// afterwards. A listener has to be attached before the stretch of simulation it is to record.
// Tests about outcomes run by seconds or frames, while those about bodies kept out of the step
// call fixedStep themselves, so that the exact step of a contact can be checked.
class ContactsTest : public PhysicsTest {
protected:
    // Matches whole journal lines exactly, so a misspelt name counts as 0 and would let an "is not
    // reported" check pass unnoticed. The cast lets the result be compared with plain int
    // literals.
    int count(const std::string& line) const { return static_cast<int>(std::count(journal.begin(), journal.end(), line)); }
};

// The gate spans y 2.5 to 3.5 and the ball, of radius 0.5, comes to rest with its top at about y
// 1.0. It therefore leaves the trigger entirely, which the exit counts rely on.
TEST_F(ContactsTest, ABallFallingThroughATriggerIsReportedOnBothSidesOnceEachWay) {
    Scene& s = emptyScene();
    addGround(s);
    SceneObject& gate = s.createObject("Gate");
    gate.tag = "Checkpoint";
    gate.transform().setPosition({0.0f, 3.0f, 0.0f});
    gate.addComponent<BoxCollider>(Vec3(4.0f, 1.0f, 4.0f)).isTrigger = true;
    gate.addComponent<ContactJournal>(journal);
    SceneObject& ball = s.createObject("Ball");
    ball.tag = "Player";
    ball.setLayer("Drivable");
    ball.transform().setPosition({0.0f, 6.0f, 0.0f});
    ball.addComponent<RigidBody>(1.0f);
    ball.addComponent<SphereCollider>(0.5f);
    ball.addComponent<ContactJournal>(journal);

    // Reads the tag and layer inside the callback and keeps copies, which shows that the collider
    // handed over already leads to the other object's own data.
    struct TagProbe : Component {
        std::string seenTag, seenLayer;
        void onTriggerEnter(Collider& other) override {
            seenTag = other.sceneObject().tag;
            seenLayer = other.sceneObject().layer();
        }
    };
    // A second listener on the same object as the journal: both have to be called for the one
    // event.
    TagProbe& probe = gate.addComponent<TagProbe>();

    runSeconds(3.0);
    EXPECT_EQ(count("Gate triggerEnter:Ball"), 1);
    EXPECT_EQ(count("Ball triggerEnter:Gate"), 1);
    EXPECT_EQ(count("Gate triggerExit:Ball"), 1);
    EXPECT_EQ(count("Ball triggerExit:Gate"), 1);
    EXPECT_EQ(count("Ball collisionEnter:Ground"), 1);
    EXPECT_EQ(count("Ball collisionExit:Ground"), 0) << "it rests on the ground";
    EXPECT_EQ(probe.seenTag, "Player");
    EXPECT_EQ(probe.seenLayer, "Drivable");
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f) << "triggers push nothing";
}

TEST_F(ContactsTest, ACollisionCarriesTheOtherSideContactPointsAndImpactSpeed) {
    Scene& s = emptyScene();
    SceneObject& ground = addGround(s);
    ground.addComponent<ContactJournal>(journal);
    // The box is 1 m high, so a centre at 5.5 puts its underside 5 m above the ground. Standing at
    // x = 2 rather than 0 lets the contact points show that they are in world coordinates.
    SceneObject& crate = addBox(s, "Crate", {2.0f, 5.5f, 0.0f}, Vec3(1.0f), 40.0f);
    ContactJournal& crateEar = crate.addComponent<ContactJournal>(journal);
    ContactJournal& groundEar = *ground.getComponent<ContactJournal>();
    runSeconds(3.0);

    // These counts are asserted first because lastEnter says something about this impact only if
    // exactly one enter was heard on each side.
    ASSERT_EQ(count("Crate collisionEnter:Ground"), 1);
    ASSERT_EQ(count("Ground collisionEnter:Crate"), 1);
    const Collision& c = crateEar.lastEnter;
    EXPECT_EQ(c.gameObject, &ground);
    EXPECT_EQ(c.rigidbody, nullptr) << "the ground is static";
    EXPECT_EQ(&c.thisCollider->sceneObject(), &crate);
    ASSERT_FALSE(c.contacts.empty());
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        // The contact points may lie anywhere under the crate, half a metre either side of its
        // centre, plus 0.1 m of slack.
        EXPECT_NEAR(p.point.x, 2.0f, 0.6f);
        EXPECT_GT(p.normal.y, 0.99f) << "the crate is pushed up";
    }
    // Dropped from 5 m: about 9.9 m/s at impact.
    EXPECT_NEAR(glm::length(c.relativeVelocity), 9.9f, 0.5f);
    EXPECT_LT(c.relativeVelocity.y, 0.0f) << "the crate moved down onto the ground";
    const Collision& g = groundEar.lastEnter;
    EXPECT_EQ(g.gameObject, &crate);
    EXPECT_EQ(g.rigidbody, crate.getComponent<RigidBody>());
    ASSERT_FALSE(g.contacts.empty());
    EXPECT_LT(g.contacts[0].normal.y, -0.99f) << "the ground's side sees the normal the other way";
    // The velocity is the listener's own relative to the other side: about -9.9 in y for the
    // falling crate, and the same with its sign turned for the ground.
    EXPECT_GT(g.relativeVelocity.y, 0.0f);
}

// The root has the body but no collider, and the parts have colliders but no body. Each part hears
// its own contact, and the root hears both.
TEST_F(ContactsTest, TheBodysRootHearsItsChildCollidersOncePerPair) {
    Scene& s = emptyScene();
    addGround(s);
    SceneObject& rig = s.createObject("Rig");
    rig.transform().setPosition({0.0f, 2.0f, 0.0f});
    rig.addComponent<RigidBody>(100.0f);
    rig.addComponent<ContactJournal>(journal);
    for (const char* name : {"Left", "Right"}) {
        SceneObject& part = s.createObject(name, &rig);
        // The two 1 m boxes sit at x = -1 and x = 1, leaving a 1 m gap between them, so each makes
        // its own contact with the ground.
        part.transform().setLocalPosition({name[0] == 'L' ? -1.0f : 1.0f, 0.0f, 0.0f});
        part.addComponent<BoxCollider>(Vec3(1.0f));
        part.addComponent<ContactJournal>(journal);
    }
    runSeconds(2.0);
    EXPECT_EQ(count("Rig collisionEnter:Ground"), 2) << "one per child collider pair";
    EXPECT_EQ(count("Left collisionEnter:Ground"), 1);
    EXPECT_EQ(count("Right collisionEnter:Ground"), 1);
    EXPECT_EQ(count("Ground collisionEnter:Left") + count("Ground collisionEnter:Right"), 0) << "the ground has no ears";
}

TEST_F(ContactsTest, LayersThatDoNotCollideNeitherTouchNorReport) {
    Scene& s = emptyScene();
    SceneObject& ground = addGround(s);
    ground.setLayer("Terrain");
    SceneObject& ghost = addBox(s, "Ghost", {0.0f, 2.0f, 0.0f}, Vec3(1.0f), 1.0f);
    ghost.setLayer("Ghosts");
    ghost.addComponent<ContactJournal>(journal);
    // The control: it falls onto the same ground from the same height, so the ghost's fall can
    // only come from its layer.
    SceneObject& solid = addBox(s, "Solid", {5.0f, 2.0f, 0.0f}, Vec3(1.0f), 1.0f);
    solid.addComponent<ContactJournal>(journal);
    world.setLayerCollision("Ghosts", "Terrain", false);
    // Asks with the layers in the opposite order to the call above, so the matrix has to be
    // symmetric.
    EXPECT_FALSE(world.layersCollide(engine->layers().index("Terrain"), engine->layers().index("Ghosts")));
    runSeconds(1.5);
    EXPECT_LT(ghost.transform().position().y, -1.0f) << "it fell through";
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(count("Ghost collisionEnter:Ground"), 0);
    EXPECT_EQ(count("Solid collisionEnter:Ground"), 1);
}

TEST_F(ContactsTest, AnObjectMovedToAnotherLayerStopsTouching) {
    Scene& s = emptyScene();
    SceneObject& ground = addGround(s);
    ground.setLayer("Terrain");
    world.setLayerCollision("Ghosts", "Terrain", false);
    SceneObject& crate = addBox(s, "Crate", {0.0f, 0.5f, 0.0f}, Vec3(1.0f), 1.0f);
    crate.addComponent<ContactJournal>(journal);
    runSeconds(1.0);
    ASSERT_EQ(count("Crate collisionEnter:Ground"), 1);
    // The layer changes while the contact is live. The contact has to be dropped with an exit, and
    // the crate must not stay propped up by the old one.
    crate.setLayer("Ghosts");
    runSeconds(1.0);
    EXPECT_EQ(count("Crate collisionExit:Ground"), 1);
    EXPECT_LT(crate.transform().position().y, -1.0f);
}

TEST_F(ContactsTest, IgnoredColliderPairsPassThroughEachOther) {
    Scene& s = emptyScene();
    SceneObject& ground = addGround(s);
    // A single box, and the spike under a slab, ignore the ground.
    SceneObject& crate = addBox(s, "Crate", {-5.0f, 1.0f, 0.0f}, Vec3(1.0f), 1.0f);
    crate.addComponent<ContactJournal>(journal);
    SceneObject& table = s.createObject("Table");
    table.transform().setPosition({5.0f, 3.0f, 0.0f});
    table.addComponent<RigidBody>(10.0f);
    table.addComponent<BoxCollider>(Vec3(3.0f, 1.0f, 3.0f));
    SceneObject& spike = s.createObject("Spike", &table);
    // The box is 3 m tall and centred 1 m below the table's origin, so it reaches from 0.5 above
    // to 2.5 below it, 2 m beyond the slab's underside. If it met the ground, the table would stop
    // at about y = 2.5 instead of 0.5.
    Collider* shortFoot = &spike.addComponent<BoxCollider>(Vec3(0.2f, 3.0f, 0.2f), Vec3(0.0f, -1.0f, 0.0f));
    Collider& groundBox = *ground.getComponent<Collider>();
    world.ignoreCollision(*crate.getComponent<Collider>(), groundBox);
    world.ignoreCollision(*shortFoot, groundBox);
    // The pair is given the other way round than when it was ignored: the order of the two
    // colliders must not matter.
    EXPECT_TRUE(world.isIgnored(groundBox, *shortFoot));
    runSeconds(1.0);
    EXPECT_LT(crate.transform().position().y, -1.0f);
    EXPECT_EQ(count("Crate collisionEnter:Ground"), 0);
    EXPECT_NEAR(table.transform().position().y, 0.5f, 0.05f) << "the slab rests on the ground, the spike sunk in it";
}

TEST_F(ContactsTest, SwitchingAColliderOffOrDestroyingItEndsItsContacts) {
    Scene& s = emptyScene();
    SceneObject& ground = addGround(s);
    ground.addComponent<ContactJournal>(journal);
    SceneObject& a = addBox(s, "A", {-3.0f, 0.5f, 0.0f}, Vec3(1.0f), 1.0f);
    SceneObject& b = addBox(s, "B", {0.0f, 0.5f, 0.0f}, Vec3(1.0f), 1.0f);
    SceneObject& c = addBox(s, "C", {3.0f, 0.5f, 0.0f}, Vec3(1.0f), 1.0f);
    for (SceneObject* o : {&a, &b, &c}) o->addComponent<ContactJournal>(journal);
    runSeconds(1.0);
    ASSERT_EQ(count("Ground collisionEnter:A") + count("Ground collisionEnter:B") + count("Ground collisionEnter:C"), 3);

    a.getComponent<Collider>()->setEnabled(false);
    // No step runs between switching the collider off and this check, so the exit has to be
    // delivered from within setEnabled itself.
    EXPECT_EQ(count("Ground collisionExit:A"), 1) << "at once";
    EXPECT_EQ(count("A collisionExit:Ground"), 1) << "A's listener is still enabled and hears it too";
    b.setActive(false);
    EXPECT_EQ(count("Ground collisionExit:B"), 1);
    engine->destroy(c);
    // destroy is given a frame to take effect, unlike the two cases above, which are checked
    // straight after the call.
    runFrames(1);
    EXPECT_EQ(count("Ground collisionExit:C"), 1);
    // A further second of simulation would bring out an exit reported a second time by a later
    // step.
    runSeconds(1.0);
    EXPECT_EQ(count("Ground collisionExit:A") + count("Ground collisionExit:B") + count("Ground collisionExit:C"), 3)
        << "each contact ends once";
}

TEST_F(ContactsTest, RemovingTheGroundWakesWhatRestsOnItAndItFalls) {
    Scene& s = emptyScene();
    SceneObject& ground = addGround(s);
    SceneObject& crate = addBox(s, "Crate", {0.0f, 0.5f, 0.0f}, Vec3(1.0f), 1.0f);
    crate.addComponent<ContactJournal>(journal);
    runSeconds(4.0);
    // The crate has to be asleep beforehand, or the test would not show that losing its support
    // wakes it. A body left asleep would hang in the air.
    ASSERT_TRUE(crate.getComponent<RigidBody>()->isSleeping());
    engine->destroy(ground);
    runSeconds(1.0);
    EXPECT_EQ(count("Crate collisionExit:Ground"), 1);
    EXPECT_LT(crate.transform().position().y, -1.0f);
}

TEST_F(ContactsTest, KinematicBodiesMeetTriggersButNotStaticColliders) {
    Scene& s = emptyScene();
    SceneObject& wall = addBox(s, "Wall", {0.0f, 1.0f, 5.0f}, Vec3(4.0f, 2.0f, 0.5f), 0.0f);
    wall.addComponent<ContactJournal>(journal);
    SceneObject& zone = s.createObject("Zone");
    zone.transform().setPosition({0.0f, 1.0f, 10.0f});
    zone.addComponent<BoxCollider>(Vec3(4.0f, 2.0f, 1.0f)).isTrigger = true;
    zone.addComponent<ContactJournal>(journal);
    SceneObject& car = addBox(s, "Car", {0.0f, 1.0f, 0.0f}, Vec3(1.0f), 800.0f);
    car.getComponent<RigidBody>()->setKinematic(true);
    car.addComponent<ContactJournal>(journal);
    // The car covers 900 * kFrame metres in all. It has to get past z = 11, where its rear face
    // clears the zone's far side at 10.5, for the exit to be heard.
    for (int i = 0; i < 90; ++i) {
        car.transform().translate({0.0f, 0.0f, 10.0f * kFrame});
        runFrames(1);
    }
    EXPECT_EQ(count("Wall collisionEnter:Car"), 0);
    EXPECT_EQ(count("Zone triggerEnter:Car"), 1);
    EXPECT_EQ(count("Car triggerEnter:Zone"), 1);
    EXPECT_EQ(count("Zone triggerExit:Car"), 1);
}

TEST_F(ContactsTest, AKinematicBodyKeptOutOfTheStepMeetsWhatItReachesAtTheStepItTouches) {
    // A kinematic car far from everything is out of Bullet's step; driven 0.1 m a step towards a
    // trigger, a resting dynamic crate or a moving one, it is back in before it gets there, and the
    // contact begins at the very step its box first overlaps the other's, as it would had it never
    // left.
    struct Case {
        const char* name;
        bool trigger;
        float otherSpeed; // the other coming towards the car, metres a second
        const char* heard;
    };
    const Case cases[] = {
        {"a trigger", true, 0.0f, "Car triggerEnter:Other"},
        {"a crate at rest", false, 0.0f, "Car collisionEnter:Other"},
        {"a crate sliding towards it", false, 5.0f, "Car collisionEnter:Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal outlives the scene of each case. A line left from the case before would be
        // found at step 1 and end the loop there.
        journal.clear();
        Scene& s = emptyScene();
        // The other's near face at z = 0.05: the car's front (at -29.5 + 0.1 k after k steps) first
        // reaches into it at step 296, or earlier when the other comes too.
        SceneObject& other = addBox(s, "Other", {0.0f, 1.0f, 0.55f}, Vec3(1.0f), c.trigger ? 0.0f : 50.0f);
        if (c.trigger) other.getComponent<BoxCollider>()->isTrigger = true;
        if (RigidBody* rb = other.getComponent<RigidBody>()) {
            // There is no ground in this scene, so gravity would carry the crate out of the car's
            // path. Sleep is barred as well, since the crate at rest waits for nearly 300 steps.
            rb->useGravity = false;
            rb->allowSleep = false;
        }
        SceneObject& car = addBox(s, "Car", {0.0f, 1.0f, -30.0f}, Vec3(1.0f), 800.0f);
        RigidBody& body = *car.getComponent<RigidBody>();
        body.setKinematic(true);
        car.addComponent<ContactJournal>(journal);
        // At 5 m/s this is 10 m. Both then close by 0.1 m a step, so if the crate keeps its speed
        // the front passes the face at step 199: -29.5 + 19.9 = -9.6 against 10.05 - 19.8 = -9.75.
        const float start = c.otherSpeed * 0.02f * 100.0f; // it comes 100 steps' worth from further off
        other.transform().translate({0.0f, 0.0f, start});
        bool wasOut = false;
        int heardAt = -1, expected = -1;
        for (int k = 1; k <= 400 && heardAt < 0; ++k) {
            car.transform().translate({0.0f, 0.0f, 0.1f});
            // The speed is given once, before the first step, and the crate coasts from there. The
            // trigger has no body and is skipped.
            if (RigidBody* rb = other.getComponent<RigidBody>(); rb && k == 1) rb->setVelocity({0.0f, 0.0f, -c.otherSpeed});
            const float front = car.transform().position().z + 0.5f;
            const float face = other.transform().position().z - 0.5f;
            // Compared after the car has been moved but before the step runs, so the expected step
            // is worked out from the positions that step starts with. Faces that merely touch do
            // not count.
            if (expected < 0 && front > face) expected = k;
            world.fixedStep(0.02f);
            // Latched, because the body is back in the step by the time the loop ends.
            wasOut = wasOut || world.isParked(body);
            if (std::find(journal.begin(), journal.end(), c.heard) != journal.end()) heardAt = k;
        }
        EXPECT_TRUE(wasOut) << "far from the other it was kept out of the step";
        EXPECT_FALSE(world.isParked(body));
        // Both numbers start at -1, so the equality below would also hold if nothing had ever met.
        // This rules that out, and makes sure there was a long approach.
        EXPECT_GT(expected, 100);
        EXPECT_EQ(heardAt, expected);
    }
}

TEST_F(ContactsTest, AKinematicBodyKeptOutOfTheStepMeetsATriggerItSwingsIntoByTurningAlone) {
    // A long kinematic bar turning on the spot beside a trigger, its middle never moving: the end
    // sweeps into the trigger, and the contact begins at the step the turned box first overlaps it
    // (a body far from triggers may go a while without looking again; turning must not fool that).
    Scene& s = emptyScene();
    // The trigger spans x 3.5..4.5, z -1..1; the bar is 0.4 wide and 8 long about the origin.
    SceneObject& zone = addBox(s, "Zone", {4.0f, 1.0f, 0.0f}, Vec3(1.0f, 1.0f, 2.0f), 0.0f);
    zone.getComponent<BoxCollider>()->isTrigger = true;
    SceneObject& bar = addBox(s, "Bar", {0.0f, 1.0f, 0.0f}, Vec3(0.4f, 1.0f, 8.0f), 800.0f);
    RigidBody& body = *bar.getComponent<RigidBody>();
    body.setKinematic(true);
    bar.addComponent<ContactJournal>(journal);
    // Whether the bar turned by `yaw` overlaps the trigger, by the four axes that can part them.
    const auto overlaps = [](float yaw) {
        // The second component of these vectors is world z. At yaw 0 the bar's length points along
        // z, and at 90 degrees along x.
        const Vec2 along(std::sin(yaw), std::cos(yaw)), across(along.y, -along.x);
        const Vec2 half(0.2f, 4.0f), zoneMin(3.5f, -1.0f), zoneMax(4.5f, 1.0f);
        const Vec2 corners[] = {zoneMin, {zoneMax.x, zoneMin.y}, zoneMax, {zoneMin.x, zoneMax.y}};
        for (int axis = 0; axis < 2; ++axis) { // the zone's own axes
            // The bar is centred on the origin, so its shadow on the axis runs from -reach to
            // reach. On x alone it would already meet the zone at 59 degrees (4 * 0.857 + 0.2 *
            // 0.515 = 3.53), well before the shapes touch.
            const float reach = std::abs(along[axis]) * half.y + std::abs(across[axis]) * half.x;
            if (reach < zoneMin[axis] || -reach > zoneMax[axis]) return false;
        }
        for (const Vec2& a : {across, along}) { // the bar's
            // The exact comparison is sound because a is a plain copy of one of the two vectors,
            // and these are perpendicular and so never equal.
            const float r = (a == across ? half.x : half.y);
            float lo = 1e9f, hi = -1e9f;
            for (const Vec2& c : corners) {
                lo = std::min(lo, glm::dot(c, a));
                hi = std::max(hi, glm::dot(c, a));
            }
            // The bar's width decides the outcome: the zone's corner at (3.5, 1) lies 0.257 from
            // the bar's middle line at 70 degrees and 0.194 at 71, inside the half width of 0.2.
            // The first overlap is therefore at step 71.
            if (hi < -r || lo > r) return false;
        }
        return true;
    };
    bool wasOut = false;
    int heardAt = -1, expected = -1;
    for (int k = 1; k <= 90 && heardAt < 0; ++k) {
        const float yaw = glm::radians(static_cast<float>(k));
        bar.transform().setRotation(glm::angleAxis(yaw, kUp));
        // One step is one degree, and the overlap is worked out from the same angle the coming
        // step will see.
        if (expected < 0 && overlaps(yaw)) expected = k;
        world.fixedStep(0.02f);
        wasOut = wasOut || world.isParked(body);
        if (std::find(journal.begin(), journal.end(), "Bar triggerEnter:Zone") != journal.end()) heardAt = k;
    }
    EXPECT_TRUE(wasOut) << "clear of the trigger at first, it was kept out of the step";
    EXPECT_GT(expected, 10);
    EXPECT_EQ(heardAt, expected);
}

TEST_F(ContactsTest, AKinematicBodyStandingKeptOutOfTheStepMeetsATriggerMadeWhereItStands) {
    // A body kept out of the step stands still (a car waiting at a light); what it was last found
    // clear of says nothing of a trigger made later where it stands: it meets it at the next step.
    Scene& s = emptyScene();
    // Gives the world a trigger that the car can be found clear of before the new one appears.
    addBox(s, "Far", {30.0f, 1.0f, 0.0f}, Vec3(1.0f), 0.0f).getComponent<BoxCollider>()->isTrigger = true;
    SceneObject& car = addBox(s, "Car", {0.0f, 1.0f, 0.0f}, Vec3(1.0f, 1.0f, 4.0f), 800.0f);
    RigidBody& body = *car.getComponent<RigidBody>();
    body.setKinematic(true);
    car.addComponent<ContactJournal>(journal);
    for (int k = 0; k < 5; ++k) world.fixedStep(0.02f);
    // If the car were still in the step here, the test would pass without trying what it is about.
    ASSERT_TRUE(world.isParked(body));
    // The zone spans z 0.5 to 2.5 and the car -2 to 2, so they overlap by 1.5 m from the start,
    // without the car having moved.
    addBox(s, "Zone", {0.0f, 1.0f, 1.5f}, Vec3(2.0f), 0.0f).getComponent<BoxCollider>()->isTrigger = true;
    world.fixedStep(0.02f);
    EXPECT_EQ(count("Car triggerEnter:Zone"), 1);
    EXPECT_FALSE(world.isParked(body));
}

TEST_F(ContactsTest, AHandlerMayDestroyEitherSideWhileContactsAreDelivered) {
    struct Crusher : Component {
        // Destroys the other object at once, while the step's contacts are still being handed out.
        // Whoever delivers them must not touch that object again.
        void onCollisionEnter(const Collision& c) override { engine().destroyImmediate(*c.gameObject); }
    };
    struct SelfDestruct : Component {
        // The component destroys its own object, so nothing may follow this call that uses the
        // component.
        void onTriggerEnter(Collider&) override { engine().destroyImmediate(sceneObject()); }
    };
    Scene& s = emptyScene();
    SceneObject& ground = addGround(s, 10.0f);
    ground.addComponent<Crusher>();
    // A separate floor for the ball, with its top at y = 0 and no Crusher on it, so the ball
    // survives its landing.
    addBox(s, "Platform", {20.0f, -0.5f, 0.0f}, Vec3(4.0f, 1.0f, 4.0f), 0.0f);
    for (int i = 0; i < 4; ++i) {
        // The crates start at the same height, 2 m apart, and so land together. The Crusher then
        // removes objects while contacts of the same step may still be waiting.
        SceneObject& o = addBox(s, "Crate" + std::to_string(i), {static_cast<float>(i) * 2.0f, 3.0f, 0.0f}, Vec3(1.0f), 1.0f);
        o.addComponent<ContactJournal>(journal);
    }
    SceneObject& zone = s.createObject("Zone");
    zone.transform().setPosition({20.0f, 1.0f, 0.0f});
    zone.addComponent<BoxCollider>(Vec3(2.0f)).isTrigger = true;
    // Has to be added before the journal: listeners are called in the order they were added, and
    // the last count of this test depends on the zone being gone before its journal's turn.
    zone.addComponent<SelfDestruct>();
    zone.addComponent<ContactJournal>(journal);
    SceneObject& ball = s.createObject("Ball");
    ball.transform().setPosition({20.0f, 4.0f, 0.0f});
    ball.addComponent<RigidBody>(1.0f);
    ball.addComponent<SphereCollider>(0.3f);
    ball.addComponent<ContactJournal>(journal);
    runSeconds(2.0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.find("Crate" + std::to_string(i)), nullptr);
    EXPECT_EQ(s.find("Zone"), nullptr);
    EXPECT_EQ(count("Zone triggerEnter:Ball"), 0) << "its first listener destroyed it before the journal heard";
    EXPECT_NEAR(ball.transform().position().y, 0.3f, 0.05f) << "the ball fell on through";
}

} // namespace
} // namespace hh::test
