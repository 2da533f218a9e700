// Ray casts: nearest hit, layer masks (also on the parts of a compound), triggers only when asked,
// every hit in order, and colliders that come and go.
#include "fixtures/physics_fixture.h"

namespace hh::test {
namespace {

class RaycastTest : public PhysicsTest {
protected:
    void SetUp() override {
        Scene& s = emptyScene();
        addGround(s);
        near = &addBox(s, "Near", {0.0f, 1.0f, 5.0f}, Vec3(2.0f), 0.0f);
        near->setLayer("Props");
        far = &addBox(s, "Far", {0.0f, 1.0f, 10.0f}, Vec3(2.0f), 0.0f);
        zone = &s.createObject("Zone");
        zone->transform().setPosition({0.0f, 1.0f, 2.0f});
        zone->addComponent<BoxCollider>(Vec3(2.0f, 2.0f, 1.0f)).isTrigger = true;
    }
    const Vec3 origin{0.0f, 1.0f, 0.0f};
    SceneObject* near = nullptr;
    SceneObject* far = nullptr;
    SceneObject* zone = nullptr;
};

TEST_F(RaycastTest, FindsTheNearestColliderWithPointNormalAndDistance) {
    RaycastHit hit;
    ASSERT_TRUE(world.raycast(origin, kForward, 100.0f, kAllLayers, hit)) << "colliders are seen before the first step";
    EXPECT_EQ(hit.gameObject, near);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_FALSE(world.raycast(origin, kForward, 3.5f, kAllLayers, hit)) << "too short";
}

struct MaskCase {
    const char* name;
    std::vector<std::string> layers;
    bool triggers;
    const char* expected; // nearest object hit, or empty for none
};

TEST_F(RaycastTest, LayerMasksAndTheTriggerSwitchChooseWhatIsHit) {
    const std::vector<MaskCase> cases = {
        {"everything", {"Default", "Props"}, false, "Near"},
        {"without props", {"Default"}, false, "Far"},
        {"props only", {"Props"}, false, "Near"},
        {"triggers too", {"Default", "Props"}, true, "Zone"},
        {"no layer at all", {}, true, ""},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool got = world.raycast(origin, kForward, 100.0f, engine->layers().mask(c.layers), hit, c.triggers);
        EXPECT_EQ(got ? hit.gameObject->name : std::string(), c.expected);
    }
}

TEST_F(RaycastTest, ABoxLooksForWhatARayOfTheSameQueryWouldHitInsideIt) {
    // Near spans z 4..6 on "Props"; Far 9..11; the trigger zone 1.5..2.5 on "Default"; the ground below.
    struct Case {
        const char* name;
        Vec3 lo, hi;
        std::vector<std::string> layers;
        bool triggers;
        bool found;
    };
    const std::vector<Case> cases = {
        {"around the near box", {-1, 0.5f, 3}, {1, 1.5f, 7}, {"Props"}, false, true},
        {"between the boxes", {-1, 0.5f, 7}, {1, 1.5f, 8.5f}, {"Default", "Props"}, false, false},
        {"the zone without triggers", {-1, 0.5f, 1.2f}, {1, 1.5f, 2.8f}, {"Default"}, false, false},
        {"the zone with triggers", {-1, 0.5f, 1.2f}, {1, 1.5f, 2.8f}, {"Default"}, true, true},
        {"the near box off its layer", {-1, 0.5f, 3}, {1, 1.5f, 7}, {"Default"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayQuery q;
        q.mask = engine->layers().mask(c.layers);
        q.hitTriggers = c.triggers;
        EXPECT_EQ(world.anyInBox(c.lo, c.hi, q), c.found);
    }
}

/// A kinematic body of two boxes turned 30 degrees about the vertical, its middle at `at`: a car and
/// its trailer's drawbar, say.
SceneObject& addTurnedBody(Scene& s, const std::string& name, const Vec3& at) {
    SceneObject& car = s.createObject(name);
    car.transform().setPosition(at);
    car.transform().setEulerAngles({0.0f, 30.0f, 0.0f});
    car.addComponent<RigidBody>(1000.0f).setKinematic(true);
    car.addComponent<BoxCollider>(Vec3(1.8f, 1.4f, 4.2f));
    SceneObject& bar = s.createObject(name + "Bar", &car);
    bar.transform().setLocalPosition({0.0f, 0.0f, -3.0f});
    bar.addComponent<BoxCollider>(Vec3(0.3f, 0.3f, 2.0f));
    return car;
}

TEST_F(RaycastTest, RaysAmongWhatABoxGatheredHitWhatTheyWouldHitInTheWholeWorld) {
    // The box holds the zone, the near box and a turned body, not the far box: rays within it see what
    // Bullet's rays through the whole world see (the same colliders, nearest first, the same points
    // and normals), though they are answered exactly rather than by Bullet's convex casts. A ray
    // passing beside a gathered box misses it, one starting inside a box does not see that box, and one
    // grazing an edge meets it where Bullet's margin rounds it.
    addTurnedBody(*engine->scenes().activeScene(), "Turned", {-6.0f, 1.0f, 3.0f});
    RayQuery q;
    q.mask = engine->layers().mask({"Default", "Props"});
    q.hitTriggers = true;
    PhysicsWorld::RayCandidates candidates;
    ASSERT_TRUE(world.gatherInBox({-12, 0.5f, -3}, {3, 1.5f, 7}, q, candidates));
    struct Case {
        const char* name;
        Vec3 from, direction;
        std::vector<const char*> expected;
    };
    const std::vector<Case> cases = {
        {"straight ahead", origin, kForward, {"Zone", "Near"}},
        {"beside the boxes", {2.5f, 1.0f, 0.0f}, kForward, {}},
        {"across the near box", {-2.5f, 1.0f, 5.0f}, kRight, {"Near"}},
        {"from inside the near box", {0.0f, 1.0f, 5.0f}, kRight, {}},
        {"grazing the near box's rounded edge", {-2.5f, 1.0f, 4.005f}, kRight, {"Near"}},
        {"across the turned body", {-9.0f, 1.1f, 3.3f}, kRight, {"Turned"}},
        {"along its bar into it", {-8.96f, 1.05f, -2.22f}, {0.5f, 0.0f, 0.8660254f}, {"TurnedBar", "Turned"}},
        {"from inside the body", {-6.0f, 1.0f, 3.0f}, glm::normalize(Vec3(6.0f, 0.0f, 2.0f)), {"Near"}},
    };
    std::vector<RaycastHit> among, all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.raycastAllAmong(c.from, c.direction, 8.0f, q, candidates, among);
        world.raycastAll(c.from, c.direction, 8.0f, q, all);
        ASSERT_EQ(among.size(), c.expected.size());
        ASSERT_EQ(all.size(), among.size());
        for (size_t i = 0; i < among.size(); ++i) {
            EXPECT_EQ(among[i].gameObject->name, c.expected[i]);
            EXPECT_EQ(among[i].collider, all[i].collider);
            EXPECT_EQ(among[i].rigidbody, all[i].rigidbody);
            EXPECT_NEAR(among[i].distance, all[i].distance, 1e-4f);
            EXPECT_NEAR(glm::length(among[i].point - all[i].point), 0.0f, 1e-4f);
            EXPECT_NEAR(glm::dot(among[i].normal, all[i].normal), 1.0f, 1e-4f);
        }
    }
}

TEST_F(RaycastTest, ABodyKeptOutOfTheStepIsHitWhereBulletsRaysHitIt) {
    // A kinematic body far from anything that could touch it leaves Bullet's world at the first step;
    // every kind of ray and box look still finds it, exactly where Bullet's rays found it before. On
    // a layer nothing standing still is on, a box look gathers from the moving things and the
    // standing triggers alone, without walking the broadphase: the same answers.
    struct Case {
        const char* name;
        const char* layer;
        bool trigger; // a standing trigger on the layer across the ray, beyond the body
    };
    const Case cases[] = {{"beside standing colliders", "Default", false}, {"on a layer of its own", "Cars", true}};
    float x = 60.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 100.0f;
        Scene& s = *engine->scenes().activeScene();
        SceneObject& car = addTurnedBody(s, "Lonely", {x, 1.0f, 40.0f});
        car.setLayer(c.layer);
        car.transform().getChild(0)->sceneObject().setLayer(c.layer);
        if (c.trigger) {
            SceneObject& gate = s.createObject("Gate");
            gate.setLayer(c.layer);
            gate.transform().setPosition({x + 6.5f, 1.0f, 40.0f}); // beyond the reach that keeps a body in
            gate.addComponent<BoxCollider>(Vec3(0.5f, 2.0f, 3.0f)).isTrigger = true;
        }
        const RigidBody& body = *car.getComponent<RigidBody>();
        const Vec3 from{x - 4.0f, 1.1f, 40.3f};
        RayQuery q;
        q.mask = engine->layers().mask({c.layer});
        q.hitTriggers = c.trigger;
        const Vec3 lo{x - 5.0f, 0.5f, 38.0f}, hi{x + 9.0f, 1.5f, 42.0f};
        const auto look = [&] {
            std::vector<RaycastHit> hits;
            RaycastHit nearest;
            EXPECT_TRUE(world.raycast(from, kRight, 12.0f, q, nearest));
            world.raycastAll(from, kRight, 12.0f, q, hits);
            EXPECT_TRUE(world.anyInBox(lo, hi, q));
            PhysicsWorld::RayCandidates candidates;
            EXPECT_TRUE(world.gatherInBox(lo, hi, q, candidates));
            std::vector<RaycastHit> among;
            world.raycastAllAmong(from, kRight, 12.0f, q, candidates, among);
            EXPECT_EQ(hits.size(), c.trigger ? 2u : 1u) << "the body, and the gate beyond it";
            EXPECT_EQ(among.size(), hits.size());
            for (size_t i = 0; i < std::min(among.size(), hits.size()); ++i) EXPECT_EQ(among[i].collider, hits[i].collider);
            EXPECT_EQ(nearest.collider, hits.empty() ? nullptr : hits[0].collider);
            return hits;
        };
        const std::vector<RaycastHit> before = look(); // Bullet's answer
        ASSERT_FALSE(world.isParked(body));
        world.fixedStep(0.02f);
        ASSERT_TRUE(world.isParked(body)) << "nothing can touch it out here";
        const std::vector<RaycastHit> after = look();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].collider, before[i].collider);
            EXPECT_EQ(after[i].rigidbody, before[i].rigidbody);
            EXPECT_NEAR(after[i].distance, before[i].distance, 1e-4f);
            EXPECT_NEAR(glm::dot(after[i].normal, before[i].normal), 1.0f, 1e-4f);
        }
        // Moved while out, it is found where it went, and no longer where it was.
        car.transform().translate({0.0f, 0.0f, 20.0f});
        world.fixedStep(0.02f);
        EXPECT_TRUE(world.isParked(body));
        RaycastHit hit;
        q.hitTriggers = false;
        EXPECT_FALSE(world.raycast(from, kRight, 12.0f, q, hit));
        EXPECT_TRUE(world.raycast(from + Vec3(0.0f, 0.0f, 20.0f), kRight, 12.0f, q, hit));
        EXPECT_NEAR(glm::length(body.velocity() - Vec3(0.0f, 0.0f, 20.0f / 0.02f)), 0.0f, 1e-2f) << "its velocity is how it moved";
    }
}

TEST_F(RaycastTest, RaycastAllReturnsEveryHitNearestFirst) {
    const auto hits = world.raycastAll(origin, kForward, 100.0f, kAllLayers, true);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject, zone);
    EXPECT_EQ(hits[1].gameObject, near);
    EXPECT_EQ(hits[2].gameObject, far);
    EXPECT_LT(hits[0].distance, hits[1].distance);
}

TEST_F(RaycastTest, EachPartOfABodyIsSeenOnItsOwnLayer) {
    Scene& s = *engine->scenes().activeScene();
    SceneObject& truck = s.createObject("Truck");
    truck.transform().setPosition({10.0f, 1.0f, 0.0f});
    truck.addComponent<RigidBody>(1000.0f).setKinematic(true);
    truck.addComponent<BoxCollider>(Vec3(2.0f));
    SceneObject& mirror = s.createObject("Mirror", &truck);
    mirror.setLayer("Props");
    mirror.transform().setLocalPosition({0.0f, 0.0f, -3.0f});
    mirror.addComponent<BoxCollider>(Vec3(1.0f));

    RaycastHit hit;
    const Vec3 from{10.0f, 1.0f, -10.0f};
    ASSERT_TRUE(world.raycast(from, kForward, 20.0f, kAllLayers, hit));
    EXPECT_EQ(hit.gameObject, &mirror);
    EXPECT_EQ(hit.rigidbody, truck.getComponent<RigidBody>());
    ASSERT_TRUE(world.raycast(from, kForward, 20.0f, engine->layers().mask({"Default"}), hit));
    EXPECT_EQ(hit.gameObject, &truck) << "the mirror's layer is masked out; the ray goes on to the cab";
}

TEST_F(RaycastTest, DisabledAndDestroyedCollidersAreNotHit) {
    RaycastHit hit;
    near->getComponent<Collider>()->setEnabled(false);
    ASSERT_TRUE(world.raycast(origin, kForward, 100.0f, kAllLayers, hit));
    EXPECT_EQ(hit.gameObject, far);
    engine->destroyImmediate(*far);
    EXPECT_FALSE(world.raycast(origin, kForward, 100.0f, kAllLayers, hit));
    near->getComponent<Collider>()->setEnabled(true);
    ASSERT_TRUE(world.raycast(origin, kForward, 100.0f, kAllLayers, hit));
    EXPECT_EQ(hit.gameObject, near);
}

TEST_F(RaycastTest, StaticCollidersMovedByHandAreSeenWhereTheyAreAfterTheNextStep) {
    near->transform().setPosition({0.0f, 1.0f, 7.0f});
    runSeconds(0.1);
    RaycastHit hit;
    ASSERT_TRUE(world.raycast(origin, kForward, 100.0f, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);
}

} // namespace
} // namespace hh::test
