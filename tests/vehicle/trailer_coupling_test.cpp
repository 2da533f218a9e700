// Coupling a trailer by backing into it or by an event, dropping it, the camera while it is dropped,
// and a coupled rig that holds together through circles and reversing.
#include "events/game_event_listener_mb.h"
#include "fixtures/vehicle_fixture.h"
#include "platform/cameras/camera.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_trailer.h"
#include "vehicle/trailer_coupling.h"

#include <cmath>

namespace hh::test {
namespace {

// A trailer couples to the player's truck either when the truck enters the trigger at its kingpin
// or when the mission event is raised with autoAttach on; the drop event lets it go again. SetUp
// ties the attaching and detaching components, the camera framings and a counter together through
// shared event assets. The tests drive the truck frame by frame and watch the gap between hitch
// and kingpin, the camera's target and the number of raises.
class TrailerCouplingTest : public VehicleTest {
protected:
    static VehicleSpec playerTruck() {
        // The same spec builds the truck and feeds trailerOffset, so the trailer's parking place
        // and coupling offset match the truck that is really there.
        VehicleSpec s = truckSpec();
        s.tag = "Player";
        return s;
    }
    void SetUp() override {
        scene = &groundScene();
        SceneObject& camObj = scene->createObject("ChaseCamera");
        camObj.addComponent<Camera>();
        camera = &camObj.addComponent<VehicleCamera>();
        truck = &spawn(*scene, playerTruck());
        VehicleRegistry::of(*engine).registerPlayerVehicle(*truck);
        truck->semiAutomaticGear = true;
        SceneObject& t = buildTrailer(*scene, trailerSpec());
        // Parked 4 m behind where it couples.
        t.transform().setPosition(trailerOffset(playerTruck(), trailerSpec()) - Vec3(0.0f, 0.0f, 4.0f));
        trailer = t.getComponent<VehicleTrailer>();
        // The attaching, detaching and counting components are given these same event objects, so
        // a Raise on one reaches whichever of them listens to it.
        attachedEvent = &engine->assets().get<GameEvent>("TrailerAttached");
        dropEvent = &engine->assets().get<GameEvent>("DropTrailer");
        startEvent = &engine->assets().get<GameEvent>("MissionStart");

        // The trigger is a child of the trailer, so it stays at the kingpin wherever the trailer
        // goes.
        SceneObject& trig = scene->createObject("Coupling", &t);
        trig.transform().setLocalPosition(trailerSpec().kingpin);
        trig.addComponent<BoxCollider>(Vec3(2.0f, 2.0f, 2.0f)).isTrigger = true;
        attach = &trig.addComponent<AttachTrailer>();
        attach->truckTrailer = *trailer;
        attach->offsetFromCar = trailerOffset(playerTruck(), trailerSpec());
        attach->onTrailerAttached = attachedEvent;
        // The coupled framing uses 25 and the framing after a drop uses 12, so the camera's
        // distance tells which of the two was applied last.
        attach->CameraConfig.distance = 25.0f;
        attach->listener.Event = startEvent;

        SceneObject& dropper = scene->createObject("Dropper");
        detach = &dropper.addComponent<DetachTrailer>();
        detach->truckTrailer = *trailer;
        detach->attachTrailer = *attach;
        detach->listener.Event = dropEvent;
        detach->cameraConfig.distance = 12.0f;

        SceneObject& counter = scene->createObject("Counter");
        auto& l = counter.addComponent<GameEventListenerCallbackList>();
        l.listener.Event = attachedEvent;
        // This counts raises of the event apart from the component's own couplings(), so a
        // repeated raise shows even if that number stays at 1.
        l.toInvokeOnRaise.add([this] { ++raised; });
        settle(*truck);
    }

    /// Drives backwards at about `kmh` for `seconds`, steering as told.
    void reverse(float kmh, float steer, double seconds) {
        // Direction gear 2 is reverse and 0 is forward, the same numbering as the gear button's
        // positions.
        truck->setDirectionGear(2);
        // Frames are counted at 60 a second, so 6 seconds is 360 steps.
        const int frames = static_cast<int>(std::llround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) {
            VehicleInputs in;
            // Throttle and brake follow the speed error, and clamping keeps one of them at 0. At a
            // target of 4, speed 3 gives throttle 0.3 and speed 5 gives brake 0.3. The target is
            // given as a positive number although the truck moves backwards.
            const float err = kmh - truck->speed();
            in.throttle = clamp01(err * 0.3f);
            in.brake = clamp01(-err * 0.3f);
            in.steer = steer;
            truck->inputs() = in;
            runFrames(1);
            // Empty unless a test sets it, and calling an empty std::function throws.
            if (check) check();
        }
    }
    void forward(float kmh, float steer, double seconds) {
        truck->setDirectionGear(0);
        const int frames = static_cast<int>(std::llround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) {
            truck->inputs() = cruise(*truck, kmh, steer);
            runFrames(1);
            if (check) check();
        }
    }
    void stopTruck() {
        // Clearing the inputs first drops the throttle and steering left from the last driven
        // frame, so the brake does not work against them.
        truck->inputs() = VehicleInputs{};
        truck->inputs().brake = 1.0f;
        runSeconds(2.0);
    }
    float hitchGap() const {
        // Both points are local to their own body, so each is brought into the world first. The
        // result is 0 when the kingpin sits exactly on the hitch.
        return glm::length(trailer->transform().transformPoint(trailer->hitchPoint) - truck->transform().transformPoint(truck->hitchPoint));
    }

    Scene* scene = nullptr;
    VehicleCamera* camera = nullptr;
    VehicleController* truck = nullptr;
    VehicleTrailer* trailer = nullptr;
    AttachTrailer* attach = nullptr;
    DetachTrailer* detach = nullptr;
    GameEvent* attachedEvent = nullptr;
    GameEvent* dropEvent = nullptr;
    GameEvent* startEvent = nullptr;
    std::function<void()> check;
    int raised = 0;
};

TEST_F(TrailerCouplingTest, BackingIntoTheCouplingCouplesOnceAndRaisesTheEventOnce) {
    EXPECT_FALSE(trailer->isAttached());
    // 4 km/h for 6 seconds covers up to about 6.7 m, enough to close the 4 m the trailer is parked
    // away.
    reverse(4.0f, 0.0f, 6.0);
    stopTruck();
    ASSERT_EQ(trailer->attachedVehicle(), truck);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(attach->couplings(), 1);
    EXPECT_LT(hitchGap(), 0.15f) << "the kingpin sits on the hitch";
    EXPECT_FLOAT_EQ(camera->config.distance, 25.0f) << "the camera frames the rig";
    // Rocking on the hitch keeps the truck inside the trigger; nothing couples again.
    reverse(3.0f, 0.0f, 2.0);
    forward(5.0f, 0.0f, 3.0);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(attach->couplings(), 1);
}

TEST_F(TrailerCouplingTest, ADroppedTrailerIsNotCoupledAgainByTheTrucksTouch) {
    reverse(4.0f, 0.0f, 6.0);
    stopTruck();
    ASSERT_TRUE(trailer->isAttached());
    dropEvent->Raise();
    EXPECT_FALSE(trailer->isAttached());
    // The drop sets this flag, and it is what keeps the truck's next touch from coupling again.
    EXPECT_TRUE(attach->dontAttach);
    forward(8.0f, 0.0f, 5.0);
    stopTruck();
    EXPECT_GT(hitchGap(), 3.0f) << "the truck drove off without it";
    reverse(4.0f, 0.0f, 8.0);
    stopTruck();
    EXPECT_FALSE(trailer->isAttached());
    EXPECT_EQ(raised, 1);
}

TEST_F(TrailerCouplingTest, OnlyThePlayersVehicleCouplesByTouch) {
    // A traffic car's collider in the trigger does nothing.
    SceneObject& car = addBox(*scene, "TrafficCar", trailer->transform().transformPoint(trailerSpec().kingpin) + Vec3(0.0f, 0.0f, 6.0f),
                              {1.8f, 1.4f, 4.0f}, 0.0f);
    car.tag = "Traffic";
    car.addComponent<RigidBody>(1200.0f).setKinematic(true);
    // The box spends two frames 6 m ahead of the kingpin before it is moved, so it enters the
    // trigger during the test instead of starting inside it. Being kinematic, it then stays where
    // it is put.
    runFrames(2);
    car.transform().setPosition(trailer->transform().transformPoint(trailerSpec().kingpin) + Vec3(0.0f, 1.0f, 0.0f));
    runSeconds(1.0);
    EXPECT_FALSE(trailer->isAttached());
    EXPECT_EQ(raised, 0);
}

TEST_F(TrailerCouplingTest, TheMissionEventCouplesOnlyWithAutoAttach) {
    startEvent->Raise();
    EXPECT_FALSE(trailer->isAttached()) << "autoAttach is off";
    // The flag is read when the event is raised, so the same event that did nothing above couples
    // now, without a frame in between and across the 4 m gap.
    attach->autoAttach = true;
    startEvent->Raise();
    ASSERT_EQ(trailer->attachedVehicle(), truck);
    EXPECT_EQ(trailer->transform().parent(), &truck->transform());
    EXPECT_EQ(raised, 1);
    // A raise while coupled must neither couple again nor announce it a second time.
    startEvent->Raise();
    EXPECT_EQ(raised, 1) << "already coupled";
    runSeconds(1.0);
    EXPECT_LT(hitchGap(), 0.15f);
}

TEST_F(TrailerCouplingTest, AfterADropTheCameraHasNoTargetForASecondThenFollowsTheTruckAgain) {
    attach->autoAttach = true;
    startEvent->Raise();
    runSeconds(0.5);
    ASSERT_EQ(camera->target(), truck);
    dropEvent->Raise();
    // The target goes within the drop itself. It is still gone at 0.9 s and back at 1.1 s, which
    // places the return at about one second.
    EXPECT_EQ(camera->target(), nullptr);
    runSeconds(0.9);
    EXPECT_EQ(camera->target(), nullptr);
    runSeconds(0.2);
    EXPECT_EQ(camera->target(), truck);
    EXPECT_FLOAT_EQ(camera->config.distance, 12.0f) << "back to the truck's own framing";
    EXPECT_EQ(trailer->transform().parent(), nullptr) << "left standing in the world";
}

TEST_F(TrailerCouplingTest, TheRigHoldsTogetherThroughCirclesAndReversing) {
    attach->autoAttach = true;
    startEvent->Raise();
    runSeconds(0.5);
    ASSERT_TRUE(trailer->isAttached());
    float worstGap = 0.0f;
    float worstTilt = 0.0f;
    bool finite = true;
    // The lambda keeps the worst value of any driven frame, since a rig that came apart briefly
    // could look whole again at the end. reverse() also calls it each frame, but stopTruck() does
    // not.
    check = [&] {
        worstGap = std::max(worstGap, hitchGap());
        worstTilt = std::max(worstTilt, angleBetween(trailer->transform().up(), kUp));
        const Vec3 p = trailer->transform().position();
        const Vec3 v = trailer->rigidBody()->velocity();
        // Adding the components tests them together: a NaN or infinity in one carries into the
        // sum, and opposite infinities add up to NaN.
        finite = finite && std::isfinite(p.x + p.y + p.z) && std::isfinite(v.x + v.y + v.z);
    };
    const float yaw0 = truck->transform().eulerAngles().y;
    float turned = 0.0f;
    float lastYaw = yaw0;
    // 40 seconds at 18 km/h, or 5 m/s, is about 200 m of road, enough for a full circle with a
    // radius of up to about 32 m.
    const int frames = 60 * 40;
    truck->setDirectionGear(0);
    for (int i = 0; i < frames; ++i) {
        truck->inputs() = cruise(*truck, 18.0f, 0.8f);
        runFrames(1);
        check();
        const float y = truck->transform().eulerAngles().y;
        // The yaw wraps round, so the turn is summed from small signed steps: from 350 to 10
        // degrees adds 20, not -340. Comparing the last yaw with the first could not show a full
        // circle.
        turned += deltaAngle(lastYaw, y);
        lastYaw = y;
    }
    EXPECT_GT(std::abs(turned), 360.0f) << "a full circle at least";
    stopTruck();
    reverse(5.0f, 0.0f, 8.0);
    reverse(5.0f, 0.3f, 4.0);
    stopTruck();
    EXPECT_TRUE(finite);
    // This is looser than the 0.15 asked of a rig at rest, because it covers the worst frame while
    // turning and reversing.
    EXPECT_LT(worstGap, 0.2f) << "the hitch stayed together";
    EXPECT_LT(worstTilt, 12.0f) << "the trailer stayed on its wheels";
    EXPECT_LT(glm::length(trailer->rigidBody()->angularVelocity()), 0.05f) << "no jitter at rest";
}

} // namespace
} // namespace hh::test
