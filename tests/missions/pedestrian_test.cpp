// Pedestrians on their walkways, and the cargo plane's cut-scene clock.
#include "missions/cargo_plane_controller.h"
#include "missions/civilian_controller.h"
#include "missions/figure_pose.h"
#include "missions_fixture.h"

#include "platform/anim/animator.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/paths/waypoint_list.h"

namespace hh::test {
namespace {

// Checks how pedestrians react to vehicles and walkway zones, how a figure's pose follows its
// animation state, and when a plane's cut-scene events run. A pedestrian is built as a small rig
// whose follower moves it, whose collider meets trucks and zones, and whose animator shows the
// result. The hit test drives a real truck at it, while the zone test lets it walk through a row
// of triggers. The figure and the plane need neither and simply run against the clock.
class PedestrianTest : public MissionTest {
protected:
    /// A walking rig: root, holder, pedestrian; walking `route` when given, standing otherwise.
    SceneObject& pedestrian(const Vec3& at, std::vector<Vec3> route = {}) {
        // The nesting matters: a knocked-down pedestrian takes the whole rig away with it, so the
        // hit test watches the root and not the pedestrian.
        SceneObject& root = scene->createObject("WalkingRig");
        SceneObject& holder = scene->createObject("Holder", &root);
        SceneObject& p = scene->createObject("Pedestrian", &holder);
        p.transform().setPosition(at);
        auto& body = p.addComponent<RigidBody>(70.0f);
        // Kinematic, so gravity and collisions do not push the body and its follower decides where
        // it goes.
        body.setKinematic(true);
        // The centre is at half the height, 1.8 / 2 = 0.9, which puts the feet at the object's
        // origin.
        p.addComponent<BoxCollider>(Vec3(0.6f, 1.8f, 0.6f)).center = Vec3(0.0f, 0.9f, 0.0f);
        auto& anim = p.addComponent<Animator>();
        anim.addState("Walk");
        anim.addState("Run");
        anim.addState("Yawn", 2.0f);
        anim.addState("Dead", 0.0f, "", true);
        anim.addTriggerTransition("Yawn", "Yawn");
        anim.addTriggerTransition("Die", "Dead");
        anim.addBoolTransition("Run", true, "Walk", "Run");
        anim.addBoolTransition("Run", false, "Run", "Walk");
        auto& walker = p.addComponent<WaypointFollower>();
        // With no route the follower is switched off and the pedestrian stands where it was put.
        if (route.empty()) {
            walker.setEnabled(false);
        } else {
            auto& list = scene->createObject("Walkway").addComponent<WaypointList>();
            list.positions = std::move(route);
            walker.waypointList = list;
        }
        p.addComponent<CivilianController>();
        return p;
    }
    // The tag is what tells the zones apart. The box is 1 m deep along the path, so a zone at z =
    // 4 covers 3.5 to 4.5.
    SceneObject& zone(const std::string& tag, float z) {
        SceneObject& o = scene->createObject(tag + "Zone");
        o.tag = tag;
        o.transform().setPosition({0.0f, 1.0f, z});
        o.addComponent<BoxCollider>(Vec3(4.0f, 2.0f, 1.0f)).isTrigger = true;
        return o;
    }
};

struct HitCase {
    float kmh;
    bool falls;
};

class PedestrianHitTest : public PedestrianTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(PedestrianHitTest, OnlyAVehicleFasterThanTheThresholdKnocksAPedestrianDown) {
    const HitCase c = GetParam();
    VehicleController& truck = playerTruck();
    settle(truck);
    // Taking away the truck's own height puts the feet at y = 0, straight ahead of the truck and
    // 30 m away.
    SceneObject& p = pedestrian(truck.transform().position() + Vec3(0.0f, -truck.transform().position().y, 30.0f));
    auto* civilian = p.getComponent<CivilianController>();
    // A Ref and not a plain pointer, because the rig is destroyed during the test and the Ref then
    // reads as empty.
    Ref<SceneObject> rig = p.transform().root().sceneObject();
    // The drive ends at a fall or once the truck is 10 m past the pedestrian. At 8 km/h, about 2.2
    // m/s, the 30 m take some 13.5 s, so even the slowest case arrives within the 20 s limit.
    const double t = runUntil([&] { return civilian->isDead() || truck.transform().position().z > 40.0f; }, 20.0,
                              [&] { truck.inputs() = cruise(truck, c.kmh, 0.0f); });
    if (!c.falls) {
        EXPECT_FALSE(civilian->isDead());
        EXPECT_TRUE(p.getComponent<Collider>()->enabled());
        return;
    }
    ASSERT_GE(t, 0.0);
    ASSERT_TRUE(civilian->isDead());
    EXPECT_TRUE(p.getComponent<Animator>()->isInState("Dead"));
    EXPECT_FALSE(p.getComponent<Collider>()->enabled());
    EXPECT_FALSE(p.getComponent<WaypointFollower>()->enabled());
    // 2.9 s and then 3.1 s enclose the 3 s before the rig is removed, which pass in real time
    // although the game is stopped.
    runRealSecondsPaused(2.9);
    EXPECT_TRUE(rig);
    runRealSecondsPaused(0.2);
    EXPECT_FALSE(rig);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PedestrianHitTest,
                         ::testing::Values(HitCase{8.0f, false}, HitCase{11.0f, false}, HitCase{25.0f, true}));

TEST_F(PedestrianTest, WalkwayZonesMakeThePedestrianYawnRunAndWalkAgain) {
    zone("Yawn", 4.0f);
    zone("Run", 8.0f);
    zone("StopRun", 20.0f);
    // A zone without a known tag, placed after the last one, has to leave the walk unchanged.
    zone("Untagged", 24.0f);
    SceneObject& p = pedestrian({0.0f, 0.0f, 0.0f}, {{0.0f, 0.0f, 40.0f}});
    auto* anim = p.getComponent<Animator>();
    auto* walker = p.getComponent<WaypointFollower>();
    runSeconds(2.0); // z = 5: inside the yawn zone
    EXPECT_EQ(anim->triggerCount("Yawn"), 1);
    EXPECT_FLOAT_EQ(walker->movementSpeed, CivilianController::kWalkSpeed);
    runSeconds(1.6); // z = 9: running
    EXPECT_TRUE(anim->getBool("Run"));
    EXPECT_FLOAT_EQ(walker->movementSpeed, CivilianController::kRunSpeed);
    runSeconds(3.0); // past 20: walking again
    EXPECT_FALSE(anim->getBool("Run"));
    EXPECT_FLOAT_EQ(walker->movementSpeed, CivilianController::kWalkSpeed);
    // Still 1 after all the zones: a yawn is triggered on entering its zone and not repeated
    // later.
    EXPECT_EQ(anim->triggerCount("Yawn"), 1);
    EXPECT_FALSE(p.getComponent<CivilianController>()->isDead());
}

TEST_F(PedestrianTest, AWalkingFigureSwingsItsLegsInTurnAndAFallenOneLiesFlat) {
    SceneObject& o = scene->createObject("Figure");
    auto& anim = o.addComponent<Animator>();
    addFigureStates(anim);
    auto& pose = o.addComponent<FigurePose>();
    pose.animator = anim;
    const auto pivot = [&](const char* n) -> Transform& { return scene->createObject(n, &o).transform(); };
    pose.body = pivot("Body");
    pose.legL = pivot("LegL");
    pose.legR = pivot("LegR");
    runSeconds(0.5);
    EXPECT_NEAR(pose.legSwing(), 0.0f, 1e-3f) << "standing still while idle";
    anim.setTrigger("Walk");
    float forward = 0.0f, back = 0.0f;
    // One second at 60 frames a second, long enough to see the leg reach both extremes. In every
    // frame the right leg mirrors the left, and deltaAngle is needed because -25 degrees may read
    // as 335.
    for (int i = 0; i < 60; ++i) {
        runFrames(1);
        forward = std::max(forward, pose.legSwing());
        back = std::min(back, pose.legSwing());
        EXPECT_NEAR(deltaAngle(pose.legL->localEulerAngles().x, -pose.legR->localEulerAngles().x), 0.0f, 0.5f);
    }
    EXPECT_GT(forward, 20.0f);
    EXPECT_LT(back, -20.0f);
    anim.setBool("Run", true);
    runSeconds(0.5);
    EXPECT_TRUE(anim.isInState("Run"));
    anim.setTrigger("Die");
    // The fall takes time: after 0.3 s the figure is partly down, and after 1.3 s it lies fully
    // flat.
    runSeconds(0.3);
    EXPECT_GT(pose.lying(), 0.0f);
    EXPECT_LT(pose.lying(), 1.0f);
    runSeconds(1.0);
    EXPECT_TRUE(anim.isInState("Dead"));
    EXPECT_FLOAT_EQ(pose.lying(), 1.0f);
    // abs accepts a fall on the face or on the back; both are 90 degrees from upright.
    EXPECT_NEAR(std::abs(deltaAngle(0.0f, pose.body->localEulerAngles().x)), 90.0f, 0.5f);
}

class CargoPlaneTest : public EngineTest {};

TEST_F(CargoPlaneTest, TheCutSceneLandsAt13SecondsAndEndsAt17InRealTimeWhilePaused) {
    int starts = 0, landings = 0, ends = 0;
    // The callbacks are added while the scene is built, because the start event runs in the first
    // frame.
    loadScene(0, [&](Scene& s) {
        auto& plane = s.createObject("CargoPlane").addComponent<CargoPlaneController>();
        plane.toDoOnStart.add([&] { ++starts; });
        plane.toDoOnLanding.add([&] { ++landings; });
        plane.toDoOnCutSceneEnd.add([&] { ++ends; });
    });
    engine->time().setTimeScale(0.0f);
    runFrames(1);
    EXPECT_EQ(starts, 1);
    runSeconds(12.9);
    EXPECT_EQ(landings, 0);
    // Running total: 12.9 + 0.2 = 13.1 s for the landing, then 16.9 s and 17.1 s on either side of
    // the end.
    runSeconds(0.2);
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(ends, 0);
    runSeconds(3.8);
    EXPECT_EQ(ends, 0);
    runSeconds(0.2);
    EXPECT_EQ(ends, 1);
    // A further 20 s shows that the clock does not start over.
    runSeconds(20.0);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(ends, 1);
}

} // namespace
} // namespace hh::test
