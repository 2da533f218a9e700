// Town traffic: light cycles, spline cars braking for lights that face them and for the player's
// hits, junction switches that keep the lane side, thinning far cars, and the player's traffic health.
#include "fixtures/physics_fixture.h"
#include "platform/core/scene_object.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/path_node.h"
#include "platform/paths/spline_path.h"
#include "platform/physics/collision.h"
#include "platform/tween/tween_system.h"
#include "platform/cameras/camera_system.h"
#include "platform/cameras/virtual_camera.h"
#include "traffic/deprioritize.h"
#include "traffic/spline_traffic_ai.h"
#include "traffic/traffic_controller.h"
#include "traffic/traffic_damage_controller.h"
#include "traffic/traffic_light_controller.h"
#include "traffic/traffic_light_network.h"
#include "traffic/traffic_light_system.h"

#include <string>
#include <vector>

namespace hh::test {
namespace {

class TrafficTest : public PhysicsTest {
protected:
    TrafficTest() {
        engine->addSystem<TweenSystem>(*engine);
        scene = &emptyScene();
    }

    SplinePath& road(const std::string& name, std::vector<Vec3> points) {
        auto& s = scene->createObject(name).addComponent<SplinePath>();
        s.setPoints(std::move(points));
        return s;
    }
    /// A car at `percent` of `s`, cruising at `speed`, its rays looking for check volumes.
    SplineTrafficAI& car(SplinePath& s, double percent, float speed, float offset = 0.0f) {
        SceneObject& o = scene->createObject("car");
        auto& f = o.addComponent<PathFollower>();
        f.setSpline(&s);
        f.setPlacement({{offset, 0.0f}});
        f.setPercent(percent);
        f.setSpeed(speed);
        o.addComponent<RigidBody>(1000.0f).setKinematic(true);
        o.addComponent<BoxCollider>(Vec3(1.8f, 1.4f, 4.2f), Vec3(0.0f, 0.7f, 0.0f));
        auto& ai = o.addComponent<SplineTrafficAI>();
        ai.setUp();
        ai.toDetect = engine->layers().mask({"TrafficLight", "Default"});
        return ai;
    }
    /// The same car, drawing a connected street at each junction it comes to.
    SplineTrafficAI& junctionCar(SplinePath& s, double percent, float speed, float offset) {
        SplineTrafficAI& ai = car(s, percent, speed, offset);
        ai.useJunctions = true;
        ai.setEnabled(false); // it hears the junctions from its next enabling
        ai.setEnabled(true);
        return ai;
    }
    /// A junction joining control point `a` of street `s` and point `b` of street `t`.
    PathNode& junction(SplinePath& s, int a, SplinePath& t, int b) {
        auto& node = scene->createObject("Junction").addComponent<PathNode>();
        node.connect(s, a);
        node.connect(t, b);
        return node;
    }
    /// A light with a check volume across the road at `z`, turned `yaw` degrees.
    TrafficLightSystem& lightAt(float z, float yaw) {
        TrafficLightSystem& light = networkLight("Light");
        SceneObject& pole = light.sceneObject();
        SceneObject& volume = scene->createObject("Check", &pole);
        volume.tag = "trafficLightAICheck";
        volume.setLayer("TrafficLight");
        volume.transform().setPosition({0.0f, 1.0f, z});
        volume.transform().setEulerAngles({0.0f, yaw, 0.0f});
        volume.addComponent<BoxCollider>(Vec3(8.0f, 2.0f, 1.0f)).isTrigger = true;
        return light;
    }

    /// A light that runs no cycle of its own (colours come from a network or the test).
    TrafficLightSystem& networkLight(const std::string& name) {
        SceneObject& o = scene->createObject(name);
        o.setActive(false);
        auto& light = o.addComponent<TrafficLightSystem>();
        light.controlledByNetwork = true;
        o.setActive(true);
        return light;
    }

    Scene* scene = nullptr;
};

TEST_F(TrafficTest, ANetworksTwoGroupsNeverShowGreenTogetherAndGreenAlwaysTurnsYellowFirst) {
    for (int round = 0; round < 3; ++round) { // each round draws its own starting phase
        SceneObject& o = scene->createObject("Crossing");
        o.setActive(false);
        auto& net = o.addComponent<TrafficLightNetwork>();
        TrafficLightSystem& a = networkLight("A");
        TrafficLightSystem& b = networkLight("B");
        net.trafficLightsParallel = {Ref<TrafficLightSystem>(a)};
        net.trafficLightsPerpendicular = {Ref<TrafficLightSystem>(b)};
        EXPECT_FALSE(a.redLightBool || a.yellowLightBool || a.greenLightBool); // dark until driven
        o.setActive(true);
        int greens = 0;
        bool wasGreen[2] = {false, false};
        for (int frame = 0; frame < 60 * 90; ++frame) {
            engine->runFrame(kFrame);
            ASSERT_FALSE(a.greenLightBool && b.greenLightBool) << "frame " << frame;
            // Every green ends in yellow, on both roads.
            const TrafficLightSystem* both[2] = {&a, &b};
            for (int i = 0; i < 2; ++i) {
                ASSERT_FALSE(wasGreen[i] && both[i]->redLightBool) << "light " << i << " frame " << frame;
                wasGreen[i] = both[i]->greenLightBool;
            }
            greens += a.greenLightBool ? 1 : 0;
            ASSERT_EQ(a.redLightBool + a.yellowLightBool + a.greenLightBool, 1);
        }
        EXPECT_GT(greens, 60 * 30); // both groups got their turns
        o.setActive(false);
    }
}

TEST_F(TrafficTest, ClosingLightsByAListClosesAllOrNone) {
    TrafficLightController& c = scene->createObject("Lights").addComponent<TrafficLightController>();
    std::vector<TrafficLightNetwork*> nets;
    for (int i = 0; i < 3; ++i) {
        nets.push_back(&scene->createObject("Net" + std::to_string(i)).addComponent<TrafficLightNetwork>());
        c.allLights.emplace_back(nets.back());
    }
    c.CloseLights(std::string("0,x"));
    EXPECT_TRUE(nets[0]->sceneObject().activeSelf());
    c.CloseLights(std::string("0,2"));
    EXPECT_FALSE(nets[0]->sceneObject().activeSelf());
    EXPECT_TRUE(nets[1]->sceneObject().activeSelf());
    EXPECT_FALSE(nets[2]->sceneObject().activeSelf());
}

TEST_F(TrafficTest, ACarStopsForARedLightFacingItButNotForOneFacingAcross) {
    struct Case {
        float volumeYaw;
        bool stops;
    };
    for (const Case c : {Case{180.0f, true}, Case{90.0f, false}, Case{0.0f, false}}) {
        SplinePath& s = road("street", {{0, 0, 0}, {0, 0, 200}});
        TrafficLightSystem& light = lightAt(20.0f, c.volumeYaw);
        light.RedLight();
        SplineTrafficAI& ai = car(s, 0.0, 8.0f);
        runSeconds(6);
        const float z = ai.transform().position().z;
        if (c.stops) {
            EXPECT_LT(z, 19.0f) << c.volumeYaw;
            EXPECT_EQ(ai.pathFollower->speed(), 0.0f);
            // Green lets it go.
            light.GreenLight();
            runSeconds(4);
            EXPECT_GT(ai.transform().position().z, 25.0f);
        } else {
            EXPECT_GT(z, 40.0f) << c.volumeYaw;
        }
        engine->destroy(ai.sceneObject());
        engine->destroy(light.sceneObject());
        runFrames(1);
    }
}

TEST_F(TrafficTest, ACarRoundABendStopsForTheVehicleStandingInItsLaneBeyondIt) {
    // A street north, then right round a bend, then east; a bus stands in the lane just round the bend.
    // The car's rays look straight ahead, past the bus, until it is too close to stop: the car looks
    // along its own way for the vehicle it keeps clear of.
    SplinePath& s = road("street", {{0, 0, -80}, {0, 0, -15}, {4.4f, 0, -4.4f}, {15, 0, 0}, {120, 0, 0}});
    const double at = s.travel(0.0, 94.0f, 1);
    const Vec3 dir = s.direction(at);
    SceneObject& bus = scene->createObject("Bus");
    bus.transform().setPositionAndRotation(s.evaluate(at) + Vec3(dir.z, 0.0f, -dir.x) * 2.5f + Vec3(0.0f, 1.5f, 0.0f),
                                           lookRotation(dir));
    bus.addComponent<BoxCollider>(Vec3(2.5f, 3.0f, 11.0f));
    SplineTrafficAI& ai = car(s, s.travel(0.0, 40.0f, 1), 12.5f, 2.5f);
    ai.detectDistance = 15.0f;
    ai.keepClearOf.body = Ref<Transform>(bus.transform());
    ai.keepClearOf.halfSize = {1.25f, 5.5f};
    float nearest = 1e9f; // metres from the car's middle to the bus's box
    for (int frame = 0; frame < 8 * 60; ++frame) {
        runFrames(1);
        const Vec3 local = bus.transform().inverseTransformPoint(ai.transform().position());
        nearest = std::min(nearest, glm::length(glm::max(Vec2(std::abs(local.x) - 1.25f, std::abs(local.z) - 5.5f), Vec2(0.0f))));
    }
    EXPECT_EQ(ai.pathFollower->speed(), 0.0f);
    EXPECT_GT(nearest, 3.0f) << "the car's front (2.1 m ahead of its middle) stays clear of the bus";
    // The bus drives off: the car goes on.
    bus.transform().setPosition(bus.transform().position() + Vec3(0.0f, 0.0f, 60.0f));
    runSeconds(3);
    EXPECT_GT(ai.pathFollower->speed(), 5.0f);
}

TEST_F(TrafficTest, AHitByThePlayerStopsTheCarForFiveSecondsThenItResumes) {
    SplinePath& s = road("street", {{0, 0, 0}, {0, 0, 500}});
    SplineTrafficAI& ai = car(s, 0.0, 10.0f);
    runFrames(2);
    SceneObject& bus = scene->createObject("Bus");
    bus.tag = "Player";
    Collision hit;
    hit.gameObject = &bus;
    int hits = 0;
    ai.onPlayerHit.add([&] { ++hits; });
    ai.onCollisionEnter(hit);
    EXPECT_EQ(ai.pathFollower->speed(), 0.0f);
    runSeconds(2);
    ai.onCollisionEnter(hit); // within the pause: changes nothing
    runSeconds(2.9);
    EXPECT_EQ(ai.pathFollower->speed(), 0.0f);
    EXPECT_EQ(hits, 1);
    runSeconds(0.2);
    EXPECT_FALSE(ai.recentCollision());
    runSeconds(1);
    EXPECT_GE(ai.pathFollower->speed(), 10.0f);
    EXPECT_LT(ai.pathFollower->speed(), 10.21f);
}

TEST_F(TrafficTest, SwitchingOntoASplineRunningTheOtherWayKeepsTheLaneSide) {
    SplinePath& north = road("north", {{0, 0, 0}, {0, 0, 100}, {0, 0, 200}});
    SplinePath& south = road("south", {{50, 0, 200}, {50, 0, 100}, {50, 0, 0}});
    SplineTrafficAI& ai = car(north, north.percentOfPoint(1) + 0.01, 0.0f, 2.5f);
    ai.SwitchSpline({Ref<SplinePath>(north), 1}, {Ref<SplinePath>(south), 1});
    PathFollower& f = *ai.pathFollower;
    EXPECT_EQ(f.spline(), &south);
    EXPECT_EQ(f.direction(), PathDirection::Backward);
    EXPECT_EQ(f.placement().offset.x, -2.5f);
    // Still heading north, 2 m past the junction, on the right-hand side (east of the centre line).
    EXPECT_NEAR(f.transform().position().z, 102.0f, 0.05f);
    EXPECT_NEAR(f.transform().position().x, 52.5f, 1e-3f);
    EXPECT_NEAR(yawOf(f.transform().forward()), 0.0f, 0.5f);
}

TEST_F(TrafficTest, AtAJunctionACarTakesAConnectedSplineAndStaysOnItsSide) {
    // A crossing: the east-west street crosses the north-south one at its middle point.
    SplinePath& ns = road("ns", {{0, 0, -100}, {0, 0, 0}, {0, 0, 100}});
    SplinePath& ew = road("ew", {{100, 0, 0}, {0, 0, 0}, {-100, 0, 0}});
    junction(ns, 1, ew, 1);
    int switched = 0;
    for (int i = 0; i < 12; ++i) {
        SplineTrafficAI& ai = junctionCar(ns, 0.4, 10.0f, 2.5f);
        runSeconds(3);
        PathFollower& f = *ai.pathFollower;
        const Vec3 at = f.transform().position();
        const Vec3 right = glm::cross(f.transform().forward(), kUp) * -1.0f;
        // The car is always right of its own way: the signed distance from the street it is on.
        const Vec3 centre = f.spline()->evaluate(f.unclipPercent(f.percent()));
        EXPECT_NEAR(glm::dot(at - centre, right), 2.5f, 0.05f) << i;
        if (f.spline() == &ew) ++switched;
        engine->destroy(ai.sceneObject());
        runFrames(1);
    }
    EXPECT_GT(switched, 0);
    EXPECT_LT(switched, 12);
}

TEST_F(TrafficTest, ACarTakingAnotherStreetRoundsTheCornerWithoutAJumpAndSignalsFirst) {
    // A car going north at a crossing takes the cross street the way it runs: west (a left turn) or,
    // at the second crossing, east (a right turn).
    SplinePath& ns = road("ns", {{0, 0, -100}, {0, 0, 0}, {0, 0, 100}});
    SplinePath& west = road("west", {{100, 0, 0}, {0, 0, 0}, {-100, 0, 0}});
    SplinePath& ns2 = road("ns2", {{500, 0, -100}, {500, 0, 0}, {500, 0, 100}});
    SplinePath& east = road("east", {{400, 0, 0}, {500, 0, 0}, {600, 0, 0}});
    for (auto [street, cross] : {std::pair{&ns, &west}, std::pair{&ns2, &east}}) {
        junction(*street, 1, *cross, 1);
    }
    for (auto [street, cross] : {std::pair{&ns, &west}, std::pair{&ns2, &east}}) {
        int turned = 0;
        for (int i = 0; i < 12; ++i) {
            SplineTrafficAI& ai = junctionCar(*street, 0.4, 10.0f, 2.5f);
            SceneObject& o = ai.sceneObject();
            float longestStep = 0.0f, sharpestTurn = 0.0f;
            bool signalled = false;
            Vec3 at = o.transform().position();
            float yaw = yawOf(o.transform().forward());
            for (int frame = 0; frame < 200; ++frame) {
                runFrames(1);
                const Vec3 now = o.transform().position();
                const float nowYaw = yawOf(o.transform().forward());
                longestStep = std::max(longestStep, glm::length(now - at));
                sharpestTurn = std::max(sharpestTurn, std::abs(deltaAngle(yaw, nowYaw)));
                // Its way is drawn before the junction is reached: the car is still on its own street.
                if (ai.turning() && ai.pathFollower->spline() == street) signalled = true;
                at = now;
                yaw = nowYaw;
            }
            const std::string label = cross->sceneObject().name + " " + std::to_string(i);
            // 10 m/s at 60 frames a second: a sixth of a metre a frame, on the curve as on the street.
            EXPECT_LT(longestStep, 0.2f) << label;
            PathFollower& f = *ai.pathFollower;
            if (f.spline() == cross) {
                ++turned;
                // A quarter turn over some 8 m of curve: a few degrees a frame, never a snap.
                EXPECT_LT(sharpestTurn, 4.0f) << label;
                EXPECT_TRUE(signalled) << label;
                EXPECT_FALSE(ai.turning()) << label;
                EXPECT_EQ(f.direction(), PathDirection::Forward) << label;
                // And on the new street, right of its way.
                const Vec3 centre = f.spline()->evaluate(f.unclipPercent(f.percent()));
                const Vec3 rightOfWay = glm::cross(f.transform().forward(), kUp) * -1.0f;
                EXPECT_NEAR(glm::dot(at - centre, rightOfWay), 2.5f, 0.05f) << label;
            } else {
                EXPECT_LT(sharpestTurn, 0.5f) << label;
                EXPECT_FALSE(signalled) << label;
            }
            engine->destroy(o);
            runFrames(1);
        }
        EXPECT_GT(turned, 0);
        EXPECT_LT(turned, 12);
    }
}

TEST_F(TrafficTest, RoundACornerACarLooksAlongItsNewLaneNotAtAVehicleWaitingOnTheOtherSide) {
    // A car going north turns right into an eastbound street where a coach stands in the other lane,
    // waiting to come into the crossing: straight on from the middle of the turn the rays would meet
    // it, and each would wait for the other.
    SplinePath& ns = road("ns", {{0, 0, -100}, {0, 0, 0}, {0, 0, 100}});
    SplinePath& east = road("east", {{-100, 0, 0}, {0, 0, 0}, {100, 0, 0}});
    junction(ns, 1, east, 1);
    SceneObject& coach = scene->createObject("Coach");
    coach.transform().setPosition({17.0f, 0.0f, 3.0f});
    coach.addComponent<BoxCollider>(Vec3(12.0f, 3.0f, 2.5f), Vec3(0.0f, 1.5f, 0.0f));
    int turned = 0;
    for (int i = 0; i < 12; ++i) {
        SplineTrafficAI& ai = junctionCar(ns, 0.4, 10.0f, 2.5f);
        PathFollower& f = *ai.pathFollower;
        float slowest = f.speed();
        for (int frame = 0; frame < 210; ++frame) {
            runFrames(1);
            slowest = std::min(slowest, f.speed());
        }
        if (f.spline() == &east) {
            ++turned;
            // Round the corner and on along its lane, never held up.
            EXPECT_GT(f.transform().position().x, 12.0f) << i;
            EXPECT_NEAR(f.transform().position().z, -2.5f, 0.05f) << i;
            EXPECT_GE(slowest, 10.0f) << i;
        }
        engine->destroy(ai.sceneObject());
        runFrames(1);
    }
    EXPECT_GT(turned, 0);
}

TEST_F(TrafficTest, ACarTakingAStreetThatStartsAtTheJunctionDrivesIntoIt) {
    // A T: the north street starts where the east-west one passes. A car going west that takes it
    // turns right, up the street on its right-hand side, rather than out of its end to turn round.
    SplinePath& ew = road("ew", {{-100, 0, 0}, {0, 0, 0}, {100, 0, 0}});
    SplinePath& north = road("north", {{0, 0, 0}, {0, 0, 100}});
    junction(ew, 1, north, 0);
    int turned = 0;
    for (int i = 0; i < 12; ++i) {
        SplineTrafficAI& ai = junctionCar(ew, 0.65, 10.0f, -2.5f);
        PathFollower& f = *ai.pathFollower;
        f.setDirection(PathDirection::Backward);
        f.endBehaviour = PathFollower::EndBehaviour::TurnBack;
        f.turnBackOnCurve = true;
        runSeconds(5);
        if (f.spline() == &north) {
            ++turned;
            EXPECT_EQ(f.direction(), PathDirection::Forward) << i;
            EXPECT_EQ(f.placement().offset.x, 2.5f) << i;
            EXPECT_GT(f.transform().position().z, 15.0f) << i;
            EXPECT_NEAR(f.transform().position().x, 2.5f, 0.05f) << i;
        }
        engine->destroy(ai.sceneObject());
        runFrames(1);
    }
    EXPECT_GT(turned, 0);
    EXPECT_LT(turned, 12);
}

TEST_F(TrafficTest, TwoCarsTurningRoundAtOneDeadEndFromBothSidesBothCarryOn) {
    // Two streets end at one place, from the south and from the north, as at a junction where the draw
    // sends both cars back the way they came. Each swings round half of one circle, the other's car on
    // the other half, in the way of where it is going: stopping for it, both would stand there for ever.
    SplinePath& up = road("up", {{0, 0, -60}, {0, 0, 0}});
    SplinePath& down = road("down", {{0, 0, 60}, {0, 0, 0}});
    // Slowly, as cars come out of a queue: they stop within a few frames of seeing something.
    SplineTrafficAI* cars[] = {&car(up, 0.9, 3.0f, 2.5f), &car(down, 0.9, 3.0f, 2.5f)};
    for (SplineTrafficAI* c : cars) {
        c->pathFollower->endBehaviour = PathFollower::EndBehaviour::TurnBack;
        c->pathFollower->turnBackOnCurve = true;
    }
    bool bothRounding = false;
    for (int frame = 0; frame < 600; ++frame) {
        runFrames(1);
        bothRounding = bothRounding || (cars[0]->pathFollower->blending() && cars[1]->pathFollower->blending());
    }
    EXPECT_TRUE(bothRounding);
    for (SplineTrafficAI* c : cars) {
        EXPECT_EQ(c->pathFollower->direction(), PathDirection::Backward);
        EXPECT_FALSE(c->pathFollower->blending());
        EXPECT_GE(c->pathFollower->speed(), 3.0f);
        EXPECT_GT(std::abs(c->transform().position().z), 10.0f); // well on its way back
    }
}

TEST_F(TrafficTest, TheControllerSwitchesFarCarsOffAndNearCarsBackOn) {
    SplinePath& s = road("street", {{0, 0, 0}, {0, 0, 400}});
    SceneObject& bus = scene->createObject("Bus");
    auto& tc = scene->createObject("Traffic").addComponent<TrafficController>();
    tc.player = Ref<SceneObject>(bus);
    SplineTrafficAI& near = car(s, 199.0 / 400.0, 0.0f);
    SplineTrafficAI& far = car(s, 201.0 / 400.0, 0.0f);
    SplineTrafficAI& edge = car(s, 200.0 / 400.0, 0.0f);
    near.sceneObject().setActive(false);
    tc.AllVehicles = {Ref<SplineTrafficAI>(near), Ref<SplineTrafficAI>(far), Ref<SplineTrafficAI>(edge)};
    tc.InstantiateTraffic();
    runSeconds(4.9);
    EXPECT_FALSE(near.sceneObject().activeSelf()); // nothing changes before the first check
    EXPECT_TRUE(far.sceneObject().activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(near.sceneObject().activeSelf());
    EXPECT_FALSE(far.sceneObject().activeSelf());
    EXPECT_FALSE(edge.sceneObject().activeSelf());
    bus.transform().setPosition({0, 0, 300});
    runSeconds(5);
    EXPECT_TRUE(far.sceneObject().activeSelf());
}

TEST_F(TrafficTest, WithoutTrafficWantedEveryCarIsOff) {
    SplinePath& s = road("street", {{0, 0, 0}, {0, 0, 400}});
    auto& tc = scene->createObject("Traffic").addComponent<TrafficController>();
    tc.toInstantiateTraffic = false;
    SplineTrafficAI& a = car(s, 0.0, 5.0f);
    tc.AllVehicles = {Ref<SplineTrafficAI>(a)};
    tc.InstantiateTraffic();
    EXPECT_FALSE(a.sceneObject().activeSelf());
}

TEST_F(TrafficTest, TheLastHitOfHealthFailsTheLevel) {
    auto& d = scene->createObject("Damage").addComponent<TrafficDamageController>();
    int failed = 0;
    d.onLevelFailed.add([&] { ++failed; });
    runFrames(1);
    EXPECT_EQ(d.currentHealth, 4.0f);
    for (int i = 0; i < 3; ++i) d.TakeDamage();
    EXPECT_EQ(d.currentHealth, 1.0f);
    EXPECT_EQ(failed, 0);
    d.TakeDamage();
    EXPECT_EQ(failed, 1);
}

// Each hit flashes the screen for 2 s: a second hit within the flash keeps it on for 2 s from then.
TEST_F(TrafficTest, AHitWithinTheDamageFlashKeepsItOnForItsOwnTwoSeconds) {
    auto& d = scene->createObject("Damage").addComponent<TrafficDamageController>();
    SceneObject& flash = scene->createObject("DamageImage");
    flash.setActive(false);
    d.damageImage = Ref<SceneObject>(flash);
    runFrames(1);
    d.TakeDamage();
    EXPECT_TRUE(flash.activeSelf());
    runSeconds(1.0);
    d.TakeDamage();
    runSeconds(1.1); // past the first hit's 2 s
    EXPECT_TRUE(flash.activeSelf());
    runSeconds(0.8); // just before the second's end
    EXPECT_TRUE(flash.activeSelf());
    runSeconds(0.2);
    EXPECT_FALSE(flash.activeSelf());
}

} // namespace
} // namespace hh::test

namespace hh::test {
namespace {

TEST_F(TrafficTest, ALightsLineNeverHidesAStoppedVehicleJustBeyondIt) {
    for (bool insideWindow : {false, true}) {
        SplinePath& s = road("street", {{0, 0, 0}, {0, 0, 200}});
        TrafficLightSystem& light = lightAt(20.0f, 180.0f);
        light.GreenLight();
        SceneObject& bus = addBox(*scene, "Bus", {0.0f, 1.2f, 24.0f}, {2.5f, 1.6f, 4.0f}, 0.0f);
        SplineTrafficAI& ai = car(s, 0.0, 8.0f);
        ai.trafficLightDetect = insideWindow;
        runSeconds(6);
        EXPECT_LT(ai.transform().position().z, 22.0f - 2.1f) << insideWindow; // stopped short of the bus's rear
        engine->destroy(ai.sceneObject());
        engine->destroy(light.sceneObject());
        engine->destroy(bus);
        runFrames(1);
    }
}

} // namespace
} // namespace hh::test

#include "platform/render/light.h"
#include "traffic/ai_traffic_spline.h"
#include "traffic/flare_blinker.h"
#include "traffic/traffic_light_ui.h"

namespace hh::test {
namespace {

TEST_F(TrafficTest, AnIndicatorPulsesWhileEnabledAndFadesOutWhenDisabled) {
    SceneObject& o = scene->createObject("RightIndicatorFront");
    auto& lamp = o.addComponent<Light>();
    lamp.intensity = 0.0f;
    auto& blink = o.addComponent<FlareBlinker>();
    blink.setEnabled(false);
    runFrames(2);
    blink.setEnabled(true);
    runSeconds(0.5);
    EXPECT_NEAR(lamp.intensity, 5.0f, 0.2f); // the peak half-way through the pulse
    runSeconds(0.5);
    EXPECT_NEAR(lamp.intensity, 0.0f, 0.2f);
    runSeconds(0.25);
    const float mid = lamp.intensity;
    EXPECT_GT(mid, 1.5f); // pulsing again
    blink.setEnabled(false);
    runSeconds(0.25);
    EXPECT_GT(lamp.intensity, 0.2f);
    EXPECT_LT(lamp.intensity, mid);
    runSeconds(0.3);
    EXPECT_EQ(lamp.intensity, 0.0f);
}

TEST_F(TrafficTest, ASimpleTrafficCarWaitsForTheCarAheadOnlyAndStandsFiveSecondsAfterAHit) {
    SplinePath& s = road("street", {{0, 0, 0}, {0, 0, 300}});
    auto simple = [&](double percent) -> AITrafficSpline& {
        SceneObject& o = scene->createObject("Simple");
        o.tag = "Traffic";
        auto& f = o.addComponent<PathFollower>();
        f.setSpline(&s);
        f.setPercent(percent);
        f.setSpeed(6.0f);
        auto& ai = o.addComponent<AITrafficSpline>();
        ai.follower = Ref<PathFollower>(f);
        return ai;
    };
    AITrafficSpline& me = simple(0.5);
    AITrafficSpline& ahead = simple(0.6);
    AITrafficSpline& behind = simple(0.4);
    runFrames(1);
    auto& aheadBox = ahead.sceneObject().addComponent<BoxCollider>(Vec3(2.0f));
    auto& behindBox = behind.sceneObject().addComponent<BoxCollider>(Vec3(2.0f));
    me.onTriggerEnter(behindBox);
    EXPECT_EQ(me.follower->speed(), 6.0f);
    me.onTriggerEnter(aheadBox);
    EXPECT_EQ(me.follower->speed(), 0.0f);
    me.onTriggerExit(aheadBox);
    EXPECT_EQ(me.follower->speed(), 6.0f);
    me.StopMovement();
    runSeconds(4.9);
    EXPECT_EQ(me.follower->speed(), 0.0f);
    runSeconds(0.2);
    EXPECT_EQ(me.follower->speed(), 6.0f);
}

TEST_F(TrafficTest, TheLightPanelShowsTheChosenLightsColour) {
    SceneObject& panel = scene->createObject("TrafficLightPanel");
    SceneObject& red = scene->createObject("Red", &panel);
    SceneObject& yellow = scene->createObject("Yellow", &panel);
    SceneObject& green = scene->createObject("Green", &panel);
    auto& ui = scene->createObject("UI").addComponent<TrafficLightUI>();
    ui.trafficLightUIPanel = Ref<SceneObject>(panel);
    ui.redLight = Ref<SceneObject>(red);
    ui.yellowLight = Ref<SceneObject>(yellow);
    ui.greenLight = Ref<SceneObject>(green);
    TrafficLightSystem& light = networkLight("Light");
    ui.ToggleLights(true, &light);
    light.RedLight();
    runFrames(1);
    EXPECT_TRUE(red.activeSelf());
    EXPECT_FALSE(green.activeSelf());
    light.GreenLight();
    runFrames(1);
    EXPECT_FALSE(red.activeSelf());
    EXPECT_TRUE(green.activeSelf());
    ui.ToggleLights(false, &light);
    EXPECT_FALSE(panel.activeSelf());
}

} // namespace
} // namespace hh::test

#include "traffic/traffic_object_controller.h"

namespace hh::test {
namespace {

TEST_F(TrafficTest, AFillSpacesCarsEvenlyInTheirLanesAndNamesTheTool) {
    SplinePath& s = road("MainStreet", {{0, 0, 0}, {0, 0, 400}});
    auto& tool = scene->createObject("Tool").addComponent<TrafficObjectController>();
    tool.toUseAsSpline = Ref<SplinePath>(s);
    tool.Both = true;
    std::vector<TrafficCarTemplate> templates{[](Scene& sc, SceneObject& parent) -> SceneObject& {
        SceneObject& o = sc.createObject("Car", &parent);
        o.addComponent<PathFollower>();
        return o;
    }};
    const auto made = tool.SpawnTrafficPM(4, templates);
    EXPECT_EQ(tool.sceneObject().name, "Traffic_MainStreet_Both");
    ASSERT_EQ(made.size(), 4u);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_DOUBLE_EQ(tool.allPositionsSet[i], static_cast<double>(i) / 4.0);
        const float x = made[i]->placement().offset.x;
        if (made[i]->direction() == PathDirection::Forward) EXPECT_TRUE(x == 2.5f || x == 7.0f) << x;
        else EXPECT_TRUE(x == -2.5f || x == -7.0f) << x;
    }
    tool.DeleteAllCars();
    EXPECT_TRUE(tool.splines.empty());
    EXPECT_EQ(tool.transform().childCount(), 0);
}


TEST_F(TrafficTest, ACarWaitsBeforeAJunctionThePlayersVehicleIsInOrDrivingIntoAndNotForOneFollowingIt) {
    // A north-south street crossed at its middle (z = 0) by an east-west one; the car comes from the
    // south at 10 m/s.
    struct Case {
        const char* what;
        float carZ;
        Vec3 vehicle;
        float vehicleYaw;
        Vec3 velocity;
        bool waits;
    };
    const Case cases[] = {
        {"standing in the junction", -30.0f, {3.0f, 0.0f, 2.0f}, 90.0f, {}, true},
        {"standing a junction's width off it", -30.0f, {30.0f, 0.0f, -3.0f}, 270.0f, {}, false},
        {"driving into it along the crossing street", -30.0f, {25.0f, 0.0f, 3.0f}, 270.0f, {-8.0f, 0.0f, 0.0f}, true},
        {"driving away from it", -30.0f, {25.0f, 0.0f, -3.0f}, 90.0f, {8.0f, 0.0f, 0.0f}, false},
        {"following the car", -30.0f, {2.5f, 0.0f, -45.0f}, 0.0f, {0.0f, 0.0f, 8.0f}, false},
        {"in it beside the car's lane, with the car already at it", -10.0f, {-3.0f, 0.0f, 2.0f}, 180.0f, {}, false},
        {"in it, with the junction out of sight ahead", -80.0f, {3.0f, 0.0f, 2.0f}, 90.0f, {}, false},
    };
    engine->system<PhysicsWorld>().setGravity(Vec3(0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplinePath& ns = road("ns", {{0, 0, -100}, {0, 0, 0}, {0, 0, 100}});
        SplinePath& ew = road("ew", {{100, 0, 0}, {0, 0, 0}, {-100, 0, 0}});
        PathNode& node = junction(ns, 1, ew, 1);
        SplineTrafficAI& ai = car(ns, (c.carZ + 100.0) / 200.0, 10.0f, 2.5f);
        SceneObject& bus = scene->createObject("Bus");
        bus.transform().setPosition(c.vehicle);
        bus.transform().setEulerAngles({0.0f, c.vehicleYaw, 0.0f});
        auto& body = bus.addComponent<RigidBody>(12000.0f); // under way in a world without gravity
        body.setVelocity(c.velocity);
        ai.keepClearOf = {Ref<Transform>(bus.transform()), Ref<RigidBody>(body), Vec3(0.0f), Vec2(1.3f, 6.0f)};
        runFrames(2);
        EXPECT_EQ(ai.waitingAtJunction(), c.waits);
        EXPECT_EQ(ai.blocked(), c.waits);
        for (SceneObject* o : {&ai.sceneObject(), &bus, &node.sceneObject(), &ns.sceneObject(), &ew.sceneObject()}) engine->destroy(*o);
        runFrames(1);
    }
}

TEST_F(TrafficTest, ACarComingTheOtherWayIsNoReasonToStopButOneAheadGoingTheSameWayIs) {
    for (const bool oncoming : {true, false}) {
        SCOPED_TRACE(oncoming ? "oncoming" : "ahead");
        SplinePath& s = road("street", {{0, 0, 0}, {0, 0, 200}});
        SplineTrafficAI& ai = car(s, 0.25, 10.0f);
        SplineTrafficAI& other = car(s, 0.25 + 8.0 / 200.0, 0.0f);
        other.pathFollower->setDirection(oncoming ? PathDirection::Backward : PathDirection::Forward);
        other.pathFollower->place();
        runFrames(3);
        EXPECT_EQ(ai.blocked(), !oncoming);
        engine->destroy(ai.sceneObject());
        engine->destroy(other.sceneObject());
        engine->destroy(s.sceneObject());
        runFrames(1);
    }
}

TEST_F(TrafficTest, AContactCountsOnceHoweverManyPartsOfTheVehicleTouchAndTheNextTouchIsAnother) {
    SplinePath& s = road("street", {{0, 0, 0}, {0, 0, 500}});
    SplineTrafficAI& ai = car(s, 0.0, 10.0f);
    int hits = 0;
    ai.onPlayerHit.add([&] { ++hits; });
    SceneObject& bus = scene->createObject("Bus");
    bus.tag = "Player";
    SceneObject& chassis = scene->createObject("Chassis", &bus);
    SceneObject& upper = scene->createObject("Body", &bus);
    Collision byChassis, byBody;
    byChassis.gameObject = &chassis;
    byBody.gameObject = &upper;
    runFrames(1);
    ai.onCollisionEnter(byChassis);
    ai.onCollisionEnter(byBody);
    EXPECT_EQ(ai.playerContacts(), 1);
    EXPECT_EQ(hits, 1);
    ai.onCollisionExit(byChassis);
    ai.onCollisionEnter(byChassis); // the body still touched: the same contact
    EXPECT_EQ(ai.playerContacts(), 1);
    ai.onCollisionExit(byChassis);
    ai.onCollisionExit(byBody);
    runSeconds(5.5); // the stop after the hit is over
    ai.onCollisionEnter(byBody);
    EXPECT_EQ(ai.playerContacts(), 2);
    EXPECT_EQ(hits, 2);
}

TEST_F(TrafficTest, WheelsTurnWithTheDistanceDrivenAndFarFromThePlayerCatchUpWhenItComesNear) {
    SplinePath& s = road("Road", {{0, 0, 0}, {0, 0, 400}});
    SplineTrafficAI& ai = car(s, 0.1, 8.0f);
    for (const char* name : {"Wheel_Front_L", "Wheel_Front_R", "Wheel_Rear_L", "Wheel_Rear_R"})
        scene->createObject(name, &ai.sceneObject());
    ai.carWheels.clear();
    ai.setUp();
    ASSERT_EQ(ai.carWheels.size(), 4u);
    SceneObject& player = scene->createObject("Player");
    player.transform().setPosition({0.0f, 0.0f, 40.0f});
    ai.keepClearOf.body = Ref<Transform>(player.transform());
    runFrames(2);
    const Transform& wheel = ai.carWheels[3]->transform();
    const Quat q0 = wheel.localRotation();
    const float z0 = ai.transform().position().z; // the straight road runs along +Z
    struct Step {
        const char* name;
        float playerZ;
        bool turnsNow;
    };
    const Step steps[] = {{"near", 40.0f, true}, {"far", 300.0f, false}, {"far still", 350.0f, false}, {"near again", 60.0f, true}};
    Quat before = q0;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        player.transform().setPosition({0.0f, 0.0f, st.playerZ});
        runFrames(30);
        EXPECT_EQ(wheel.localRotation() != before, st.turnsNow);
        before = wheel.localRotation();
        if (st.turnsNow) { // in step with the whole distance driven, as if turned at every frame
            const Quat expected = q0 * eulerToQuat(ai.multiple * (ai.transform().position().z - z0));
            EXPECT_NEAR(std::abs(glm::dot(wheel.localRotation(), expected)), 1.0f, 1e-4f);
        }
    }
}

TEST_F(TrafficTest, ACarWithoutAFollowerStandsAndLooksWithoutFailing) {
    // A traffic car set up on an object with no follower (a broken template): it neither moves nor
    // signals, and its frames and looks go on.
    SceneObject& o = scene->createObject("Parked");
    o.addComponent<RigidBody>(1000.0f).setKinematic(true);
    o.addComponent<BoxCollider>(Vec3(1.8f, 1.4f, 4.2f));
    SplineTrafficAI& ai = o.addComponent<SplineTrafficAI>();
    ai.setUp();
    ai.useJunctions = true;
    ASSERT_FALSE(ai.pathFollower);
    runFrames(30);
    EXPECT_FALSE(ai.turning());
    EXPECT_FALSE(ai.blocked());
    EXPECT_EQ(o.transform().position(), Vec3(0.0f));
}

TEST_F(TrafficTest, DeprioritizeHandsTheViewToTheNextCameraAfterItsDelay) {
    engine->addSystem<CameraSystem>(*engine);
    struct Case {
        float delay;
    };
    for (const Case c : {Case{4.0f}, Case{1.5f}}) {
        SCOPED_TRACE(c.delay);
        auto& intro = scene->createObject("IntroCamera").addComponent<VirtualCamera>();
        intro.priority = 20;
        intro.sceneObject().addComponent<Deprioritize>().delayTime = c.delay;
        auto& chase = scene->createObject("ChaseCamera").addComponent<VirtualCamera>();
        chase.priority = 10;
        runFrames(1);
        CameraSystem& cameras = engine->system<CameraSystem>();
        runSeconds(c.delay - 0.1);
        EXPECT_EQ(cameras.liveCamera(), &intro);
        EXPECT_EQ(intro.priority, 20);
        runSeconds(0.2);
        EXPECT_EQ(intro.priority, 0);
        EXPECT_EQ(cameras.liveCamera(), &chase);
        engine->destroy(intro.sceneObject());
        engine->destroy(chase.sceneObject());
        runFrames(1);
    }
}

} // namespace
} // namespace hh::test
