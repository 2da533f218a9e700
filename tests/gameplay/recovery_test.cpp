// Mishaps: parking hits counted at most once a second, water that puts the vehicle back, the freeze
// and release of a reset, and the countdown.
#include "fixtures/game_fixture.h"
#include "gameplay/checkpoint.h"
#include "gameplay/hit_detect.h"
#include "gameplay/level.h"
#include "gameplay/stop_player.h"
#include "gameplay/timer_controller.h"
#include "parking/parking_level_manager.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/paths/waypoint_list.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_trailer.h"
#include "autoplay/road_graph.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/spline_path.h"
#include "traffic/ai_traffic_spline.h"

namespace hh::test {
namespace {

class HitTest : public GameTest {
protected:
    void SetUp() override {
        gc = &playLevel(14); // hard parking, three chances
        runUntilPlaying();
        vehicle = VehicleRegistry::of(*engine).playerVehicle();
        hits = vehicle->getComponent<hitDetect>();
        parking = gc->parkingLevelManager.get();
    }
    /// A static obstacle of the level, away from everything.
    Collider& obstacle(const std::string& name, const std::string& tag = "Untagged") {
        SceneObject& o = engine->scenes().activeScene()->createObject(name);
        o.tag = tag;
        // The counter goes up before it is used, so the first obstacle stands at x = -410, the
        // second at -420 and so on. The spacing of 10 keeps the small boxes from touching one
        // another.
        o.transform().setPosition({-400.0f - 10.0f * static_cast<float>(++m_made), 0.5f, 350.0f});
        return o.addComponent<BoxCollider>(Vec3(1.0f));
    }
    /// The vehicle's hit detection hears a collision with this obstacle starting.
    void bump(Collider& c) {
        // The collision is put together by hand and passed straight to the handler, so no physics
        // step is needed and the vehicle does not have to be anywhere near the obstacle.
        Collision hit;
        hit.collider = &c;
        hit.gameObject = &c.sceneObject();
        hit.contacts.push_back({c.transform().position(), kUp, -0.01f});
        hits->onCollisionEnter(hit);
    }
    GameControllerScript* gc = nullptr;
    VehicleController* vehicle = nullptr;
    hitDetect* hits = nullptr;
    ParkingLevelManager* parking = nullptr;
    int m_made = 0;
};

TEST_F(HitTest, HitsLessThanASecondApartCountOnce) {
    // Three separate obstacles, so the result cannot come from ignoring a second touch of the same
    // one.
    Collider& a = obstacle("ConeA");
    Collider& b = obstacle("ConeB");
    Collider& c = obstacle("ConeC");
    bump(a);
    runSeconds(0.5);
    bump(b);
    EXPECT_EQ(parking->hits(), 1);
    // Brings the time to 1.2 s after the first hit but only 0.7 s after the second. The third one
    // counts, so a hit that was ignored does not start the wait again.
    runSeconds(0.7);
    bump(c);
    EXPECT_EQ(parking->hits(), 2) << "1.2 s after the first";
    // The text shows the chances left: three for this level less two hits leaves one.
    EXPECT_EQ(parking->chancesText->text, "1/3");
}

TEST_F(HitTest, LuggageIsIgnoredAndATrafficTagAloneIsAnObstacle) {
    bump(obstacle("Suitcase", "Luggage"));
    EXPECT_EQ(parking->hits(), 0);
    EXPECT_TRUE(hits->hitAllowed()) << "a luggage touch does not even start the one-second wait";
    // Follows the luggage touch with no time between, so it counts only because that touch left no
    // wait running. The object has the tag but no traffic component, and that is treated as an
    // ordinary obstacle.
    bump(obstacle("ParkedTaxi", "Traffic"));
    EXPECT_EQ(parking->hits(), 1);
}

TEST_F(HitTest, RammingASimpleTrafficCarStopsItAndIsNeverAParkingHit) {
    Scene& s = *engine->scenes().activeScene();
    auto& street = s.createObject("Street").addComponent<SplinePath>();
    // The street is 300 long. At a speed of 5 the car would need a minute for it, so it does not
    // reach the end during this test.
    street.setPoints({{-600.0f, 0.0f, 350.0f}, {-600.0f, 0.0f, 650.0f}});
    Collider& body = obstacle("TrafficCar", "Traffic");
    auto& f = body.sceneObject().addComponent<PathFollower>();
    f.setSpline(&street);
    f.setSpeed(5.0f);
    auto& car = body.sceneObject().addComponent<AITrafficSpline>();
    car.follower = Ref<PathFollower>(f);
    runFrames(1);
    // Starts the one-second wait on purpose, to show that stopping a rammed car does not depend on
    // whether a hit could be counted at that moment.
    bump(obstacle("Cone"));
    EXPECT_EQ(parking->hits(), 1);
    bump(body); // within the one-second wait, and never counted
    EXPECT_EQ(parking->hits(), 1);
    EXPECT_EQ(f.speed(), 0.0f);
    // Takes the test past the wait, so that the second ramming could be counted if traffic cars
    // were treated like other obstacles.
    runSeconds(1.2);
    bump(body);
    EXPECT_EQ(parking->hits(), 1);
    // By 5.1 s after the last ramming the follower has its earlier speed of 5 back, not some
    // default.
    runSeconds(5.1);
    EXPECT_EQ(f.speed(), 5.0f);
}

TEST_F(HitTest, DrivingIntoAConeCountsAHitAndMarksIt) {
    // A real collision: the cone stands in front and the vehicle rolls into it.
    Transform& t = vehicle->transform();
    // The distance is measured from the vehicle's origin. At a speed of 4 the origin covers at
    // most 8 in the two seconds, so the hit comes from the body reaching out ahead of it.
    SceneObject* cone = engine->templates().instantiate("Props/Cone", t.position() + t.forward() * 9.0f, t.rotation());
    ASSERT_NE(cone, nullptr);
    vehicle->rigidBody()->setVelocity(t.forward() * 4.0f);
    runSeconds(2.0);
    // Exactly one hit, even if the vehicle goes on touching the cone after the first contact.
    EXPECT_EQ(parking->hits(), 1);
    EXPECT_EQ(cone->getComponent<MeshRenderer>()->sharedMaterial.get(), parking->onHitMaterial.get());
    EXPECT_NE(engine->findObject("HitMarker"), nullptr);
}

class WaterTest : public GameTest {};

TEST_F(WaterTest, DrivingIntoTheRiverPutsTheVehicleBackOnTheLastCheckpoint) {
    GameControllerScript& gc = playLevel(9); // over the river
    runUntilPlaying();
    VehicleController& v = *VehicleRegistry::of(*engine).playerVehicle();
    // A copy of the position, taken before anything moves, to compare with after the reset.
    const Vec3 start = gc.levelManager->instPoint->position();
    // Dropped into the river, well away from the bridges.
    v.transform().setPosition({420.0f, -2.0f, 300.0f});
    runFrames(3);
    // The test depends on the wording of this log message; change both together.
    EXPECT_TRUE(log.contains("collision with water"));
    EXPECT_EQ(gc.resets(), 1);
    EXPECT_TRUE(v.rigidBody()->isKinematic());
    // The reset runs in two steps. About a second after the water the vehicle is moved, still
    // frozen, and about a second later it is released. The waits of 1.1 s and 1.0 s look just
    // after each step.
    runSeconds(1.1);
    EXPECT_LT(glm::length(v.transform().position() - start), 0.1f) << "before the first checkpoint: the start";
    EXPECT_TRUE(v.rigidBody()->isKinematic()) << "it rests a second";
    runSeconds(1.0);
    EXPECT_FALSE(v.rigidBody()->isKinematic());
    EXPECT_TRUE(v.canControl);

    // After the first checkpoint, water puts it back there.
    Transform& first = *gc.level->checkpointManager->CPArray.front();
    // Frozen while it is carried, so that physics does not push it away from the gate during the
    // three frames in which the checkpoint has to notice it.
    v.rigidBody()->setKinematic(true);
    v.transform().setPosition(first.position());
    runFrames(3);
    v.rigidBody()->setKinematic(false);
    v.transform().setPosition({420.0f, -2.0f, -300.0f});
    // Long enough for the move back but not for the release, which is not looked at this time.
    runSeconds(1.2);
    EXPECT_LT(glm::length(v.transform().position() - first.position()), 0.1f);
}

TEST_F(WaterTest, StayKinematicFreezesTheVehicleForGood) {
    GameControllerScript& gc = playLevel(6);
    runUntilPlaying();
    VehicleController& v = *VehicleRegistry::of(*engine).playerVehicle();
    Transform& spot = *gc.levelManager->instPoint;
    gc.stopPlayer->StopPlayerStayKinematic(spot);
    // An ordinary reset lets go after about two seconds, so being frozen with no control after
    // three tells this call apart from it.
    runSeconds(3.0);
    EXPECT_TRUE(v.rigidBody()->isKinematic());
    EXPECT_FALSE(v.canControl);
}

class CountdownTest : public EngineTest {
protected:
    CountdownTest() {
        // Needed for the trigger volume below, which the second test reaches with a moving
        // vehicle.
        engine->addSystem<PhysicsWorld>(*engine);
        Scene& s = loadScene(0, [this](Scene& sc) {
            auto& o = sc.createObject("Countdown");
            timer = &o.addComponent<TimerController>();
            timer->text = &sc.createObject("Label").addComponent<Text>();
            timer->timeLimitHolder = &sc.createObject("Panel");
            timer->carRenderer = &sc.createObject("Car");
            timer->explosion = &sc.createObject("Boom");
            // Hidden at the start, so seeing it active later proves that running out of time
            // switched it on.
            timer->explosion->setActive(false);
            // The odd half second keeps the checks away from a change of the display: after one
            // frame about 65.48 s remain, which is shown as 01:05 because the fraction is dropped.
            timer->timeRemaining = 65.5f;
            timer->onTimeUp.add([this] { ++timeUps; });
            auto& volume = o.addComponent<BoxCollider>(Vec3(6.0f));
            volume.isTrigger = true;
        });
        (void)s;
    }
    TimerController* timer = nullptr;
    int timeUps = 0;
};

TEST_F(CountdownTest, CountsDownInMinutesAndSecondsAndRunsOutOnce) {
    runFrames(1);
    EXPECT_EQ(timer->text->text, "01:05");
    // About 0.48 s are left here. The label already reads 00:00 although time is not up, so the
    // text alone does not tell that the countdown has ended.
    runSeconds(65.5 - 0.5);
    EXPECT_EQ(timer->text->text, "00:00");
    EXPECT_EQ(timeUps, 0);
    runSeconds(0.5);
    EXPECT_TRUE(timer->alreadyCompleted);
    EXPECT_FALSE(timer->carRenderer->activeSelf());
    EXPECT_TRUE(timer->explosion->activeSelf());
    // The last 2.5 s run in real time: a pause does not hold them.
    engine->time().setTimeScale(0.0f);
    // With the time scale at zero, 2.4 s stay short of the 2.5 s delay and another 0.2 s go past
    // it.
    runSeconds(2.4);
    EXPECT_EQ(timeUps, 0);
    runSeconds(0.2);
    EXPECT_EQ(timeUps, 1);
    // Waits on to show that the event is not raised a second time.
    runSeconds(5.0);
    EXPECT_EQ(timeUps, 1);
}

TEST_F(CountdownTest, AWaypointDrivenVehicleReachingTheVolumeEndsItAtOnceAndStops) {
    Scene& s = *engine->scenes().activeScene();
    auto& truck = s.createObject("FriendlyTruck");
    truck.transform().setPosition({-20, 0, 0});
    // Kinematic, so the follower alone moves the truck and it neither falls nor gets pushed.
    truck.addComponent<RigidBody>(1000.0f).setKinematic(true);
    truck.addComponent<BoxCollider>(Vec3(2.0f));
    auto& route = s.createObject("Route").addComponent<WaypointList>();
    route.positions = {{-20, 0, 0}, {20, 0, 0}};
    auto& mover = truck.addComponent<WaypointFollower>();
    mover.waypointList = &route;
    mover.movementSpeed = 10.0f;
    // At a speed of 10 the truck would reach the middle of the volume in 2 s, so it enters before
    // that. More than 63 s were left on the countdown, and the 2.5 s delay of a normal run-out
    // would not fit in, so the event must come straight from the contact.
    runSeconds(2.0);
    EXPECT_EQ(timeUps, 1);
    EXPECT_FALSE(mover.enabled());
    // A mover still running would carry the truck another 10 along the route in the next second.
    const float x = truck.transform().position().x;
    runSeconds(1.0);
    EXPECT_FLOAT_EQ(truck.transform().position().x, x);
}

} // namespace
} // namespace hh::test

namespace hh::test {
namespace {

/// Every career route as the player drives it from the start: along the roads (no turning on the spot)
/// through each checkpoint in turn. For each checkpoint, the way the route goes through it.
std::vector<Vec3> throughDirections(const RoadGraph& roads, const LevelEntry& level) {
    std::vector<Vec3> out;
    Vec3 at = level.start.position;
    // The first leg starts facing the way the vehicle is placed, so the route cannot begin by
    // turning on the spot.
    Vec3 heading = eulerToQuat({0.0f, level.start.yaw, 0.0f}) * kForward;
    for (const Vec3& stop : level.checkpoints) {
        const auto leg = roads.route(at, heading, stop);
        // An empty result tells the caller that some checkpoint cannot be reached; the test
        // compares the size with the number of checkpoints.
        if (!leg) return {};
        // The last few metres of the way in.
        for (size_t i = leg->size(); i-- > 1;) {
            // Looks from ever earlier points to the last one. With four points i runs 3, 2, 1 and
            // the points compared are 2, 1 and 0. A leg of fewer than two points skips the loop.
            const Vec3 d = leg->back().position - (*leg)[i - 1].position;
            // Height is left out, and points within 2 of the end are passed over, because a
            // direction from a very short step says little. If no point is far enough away, the
            // heading of the leg before is kept.
            if (glm::length(Vec2(d.x, d.z)) > 2.0f) {
                heading = glm::normalize(Vec3(d.x, 0.0f, d.z));
                break;
            }
        }
        out.push_back(heading);
        // The next leg starts at this checkpoint with the heading just found, so the legs join
        // into one drivable route.
        at = stop;
    }
    return out;
}

class ResetHeadingTest : public GameTest {};

TEST_F(ResetHeadingTest, EveryCheckpointPutsTheVehicleBackFacingTheWayTheRouteGoes) {
    const RoadGraph roads(content.world);
    ASSERT_FALSE(content.world.lakes.empty());
    const Vec3 lake = content.world.lakes.front().center;
    // Counts the checkpoints really tried, so the test cannot pass just because the levels were
    // skipped.
    int gates = 0;
    for (size_t li = 0; li < content.levels.size(); ++li) {
        const LevelEntry& entry = content.levels[li];
        // Carried from gate to gate, a truck on a fuel hose would leave the tanker behind and burst it.
        if (entry.mode != ModeType::Career || entry.mission == "FuelSharing") continue;
        const std::vector<Vec3> through = throughDirections(roads, entry);
        ASSERT_EQ(through.size(), entry.checkpoints.size()) << "level " << li << " has a checkpoint no road reaches";
        GameControllerScript& gc = playLevel(static_cast<int>(li));
        runUntilPlaying();
        VehicleController& v = *VehicleRegistry::of(*engine).playerVehicle();
        Checkpoint& chain = *gc.level->checkpointManager;
        for (size_t i = 0; i < entry.checkpoints.size(); ++i) {
            Transform& gate = *chain.CPArray[i];
            // Carried through the gate the wrong way round, then dropped in the lake, which puts it back.
            v.rigidBody()->setKinematic(true);
            // A coupled trailer is carried along with it, as a whole rig.
            if (VehicleTrailer* t = v.attachedTrailer()) t->rigidBody()->setKinematic(true);
            // Faces against the route on purpose. A reset that kept the vehicle's own heading
            // would end up about 180 degrees off and fail the limit of 30.
            v.transform().setPositionAndRotation(gate.position(), eulerToQuat({0.0f, yawOf(-through[i]), 0.0f}));
            runFrames(3);
            ASSERT_EQ(chain.passed(), static_cast<int>(i) + 1) << "level " << li << ", checkpoint " << i;
            // The count goes on rising through the level, so it is read afresh for each checkpoint
            // and compared with one more.
            const int resets = gc.resets();
            v.transform().setPosition(lake);
            runFrames(3);
            ASSERT_EQ(gc.resets(), resets + 1) << "level " << li << ": the lake puts it back";
            // Covers both the move back to the gate and the rest of about a second after it, so
            // the pose is read once the reset is over.
            runSeconds(2.1);
            const float facing = v.transform().eulerAngles().y;
            const float route = yawOf(through[i]);
            // The difference is taken around the circle: 350 and 10 degrees are 20 apart, not 340.
            // The 30 degrees leave room for a gate that is not exactly in line with the road.
            EXPECT_LT(std::abs(deltaAngle(facing, route)), 30.0f)
                << "level " << li << ", checkpoint " << i << ": faces " << facing << "°, the route goes " << route << "°";
            EXPECT_LT(glm::length(v.transform().position() - gate.position()), 0.2f);
            ++gates;
        }
    }
    EXPECT_GT(gates, 30);
}

} // namespace
} // namespace hh::test
