// Parking levels: chances and hit markers, the hard-parking bay, the precision bay's checks, and the
// top-down and showcase cameras. The real gameplay scene, with the player's vehicle driven or carried.
#include "autoplay/pure_pursuit.h"
#include "events/game_event_listener_mb.h"
#include "events/trigger_events.h"
#include "fixtures/game_fixture.h"
#include "gameplay/level.h"
#include "parking/parking_camera_system.h"
#include "parking/parking_destinations.h"
#include "parking/parking_level_manager.h"
#include "platform/cameras/camera.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"

namespace hh::test {
namespace {

// Plays parking levels in the running game and moves the player's vehicle in two ways: driveAlong
// steers it through the input panel, while carry sets it down at a pose as a kinematic body. Both
// use pointers that start fills in, so start has to come first; PrecisionBayTest does this in
// SetUp and also keeps the bay and its heading. The tests then step frames and read the result
// from the level manager, the bay, the game state and the cameras.
constexpr int kPrecision = 0; // "First Bay": a straight run into a precision bay
// The analytics event F_L_14 expected when this level fails ends in the same number, so the two
// change together.
constexpr int kHard = 14;

class ParkingTest : public GameTest {
protected:
    // The vehicle and the panel are looked up only once the level is playing; until start has run,
    // all four pointers are null.
    void start(int level) {
        gc = &playLevel(level);
        runUntilPlaying();
        vehicle = VehicleRegistry::of(*engine).playerVehicle();
        parking = gc->parkingLevelManager.get();
        controls = engine->findObjectOfType<VehicleInputPanel>();
    }
    /// Drives the vehicle along a line as the bot would, for at most `seconds`.
    void driveAlong(std::vector<PathPoint> line, float seconds, float speed = 4.0f) {
        PurePursuit pilot;
        pilot.maxSpeed = speed;
        DrivingPath path(densify(line, 1.0f));
        path.planSpeeds(1.5f);
        pilot.setPath(std::move(path));
        // The limit is counted in frames of 1/60 s, the same step that pilot.update receives: 30
        // seconds allow at most 1800 passes.
        for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
            PilotState st{vehicle->transform().position(), vehicle->transform().forward(), vehicle->signedForwardSpeed(),
                          6.0f, vehicle->maxSteerAngle};
            const PilotCommand c = pilot.update(st, 1.0f / 60.0f);
            // The command is set before the frame runs, so each frame is driven by the input
            // worked out from the pose just read.
            controls->setExternalInput({c.throttle, c.brake, c.steer, false});
            runFrames(1);
            if (c.arrived) break;
        }
        // Full brake stays set on the panel after the return, whether the pilot arrived or ran out
        // of time.
        controls->setExternalInput({0.0f, 1.0f, 0.0f, false});
    }
    // The body stays kinematic afterwards, so a test that wants the vehicle to roll must switch
    // that off again. The three frames give the bay time to notice the new pose before the caller
    // checks it.
    void carry(const Vec3& p, float yaw) {
        vehicle->rigidBody()->setKinematic(true);
        vehicle->transform().setPositionAndRotation(p, eulerToQuat({0.0f, yaw, 0.0f}));
        runFrames(3);
    }
    SceneObject& cone(const Vec3& at) {
        SceneObject* c = engine->templates().instantiate("Props/Cone", at, kIdentityRotation);
        return *c;
    }

    GameControllerScript* gc = nullptr;
    VehicleController* vehicle = nullptr;
    ParkingLevelManager* parking = nullptr;
    VehicleInputPanel* controls = nullptr;
};

TEST_F(ParkingTest, ThreeDifferentObstaclesUseUpTheChancesAndFailTheLevelASecondLater) {
    start(kHard);
    gc->toggleEngine();
    runSeconds(1.5);
    // Three cones on the way, far enough apart that each hit is more than a second after the last,
    // each under a front corner so that it is knocked aside rather than pushed ahead.
    const Vec3 p = vehicle->transform().position();
    const Vec3 f = vehicle->transform().forward();
    const Vec3 r = vehicle->transform().right();
    // Distance ahead and offset to the side, in metres. The cones are 14 m apart, and at the
    // drive's top speed of 5 m/s that takes at least 2.8 s.
    const std::pair<float, float> spots[] = {{12.0f, 0.9f}, {26.0f, -0.9f}, {40.0f, 0.9f}};
    for (const auto& [along, side] : spots) cone(p + f * along + r * side);
    EXPECT_EQ(parking->chancesText->text, "3/3");
    // Note when each hit is counted and when the level fails.
    std::vector<double> hitTimes;
    double failedAt = -1.0;
    {
        Engine::ConstructionScope wiring(*engine);
        auto& onHit = gc->sceneObject().addComponent<GameEventListenerCallbackList>();
        onHit.listener.Event = parking->onHitObjectEvent;
        // The callbacks write to hitTimes and failedAt by reference during the drive, after this
        // block has ended, so both variables are declared outside it.
        onHit.toInvokeOnRaise.add([&] { hitTimes.push_back(engine->time().time()); });
        auto& onFail = gc->sceneObject().addComponent<GameEventListenerCallbackList>();
        onFail.listener.Event = gc->onLevelFailEvent;
        onFail.toInvokeOnRaise.add([&] { failedAt = engine->time().time(); });
    }
    // The line runs 20 m past the last cone. At 5 m/s that is about four more seconds, enough for
    // the failure to follow the third hit while frames are still being run.
    driveAlong({{p}, {p + f * 60.0f}}, 30.0f, 5.0f);
    ASSERT_EQ(hitTimes.size(), 3u);
    EXPECT_EQ(parking->chancesText->text, "0/3");
    EXPECT_EQ(gc->currentState, GameState::isGameOver);
    // The failure may land one frame to either side of the full second; the small extra term
    // absorbs rounding.
    EXPECT_NEAR(failedAt - hitTimes.back(), 1.0, 1.0 / 60.0 + 1e-6) << "a second after the third hit";
    EXPECT_EQ(analyticsEvents().back(), "F_L_14");
}

TEST_F(ParkingTest, TheSameObstacleCostsOneChanceAndGetsAMarkerThatFacesTheCamera) {
    start(kHard);
    SceneObject& c = cone({-300.0f, 0.0f, 560.0f});
    Collider& col = *c.getComponent<Collider>();
    Collision hit;
    // The collision is filled in by hand and passed straight to GotHit, so no driving or physical
    // contact is needed.
    hit.collider = &col;
    hit.gameObject = &c;
    hit.contacts.push_back({{-300.0f, 0.4f, 560.0f}, kUp, -0.01f});
    parking->GotHit(hit);
    parking->GotHit(hit);
    EXPECT_EQ(parking->chancesText->text, "2/3");
    SceneObject* marker = engine->findObject("HitMarker");
    ASSERT_NE(marker, nullptr);
    // The contact was given at a height of 0.4, and 0.4 + 1.5 = 1.9.
    EXPECT_NEAR(marker->transform().position().y, 1.9f, 1e-3f) << "1.5 above the contact point";
    runSeconds(1.1);
    const Vec3 toCamera = gc->mainCamera->transform().position() - marker->transform().position();
    // Height is set to zero in both vectors, so only the heading is compared and a camera above
    // the marker does not count as an error.
    EXPECT_LT(angleBetween(Vec3(marker->transform().forward().x, 0, marker->transform().forward().z),
                           Vec3(toCamera.x, 0, toCamera.z)),
              5.0f);
    // Taken about 1.1 s after the hit, before the shaking starts. The next checks fall at about
    // 2.6 s, during it, and 4.6 s, after it.
    const Vec3 restScale = marker->transform().localScale();
    runSeconds(1.5);
    EXPECT_NE(marker->transform().localScale(), restScale) << "shaking from 2 s on";
    runSeconds(2.0);
    EXPECT_NEAR(marker->transform().localScale().x, restScale.x, 1e-3f) << "and still after 2 s of it";
}

TEST_F(ParkingTest, TheHardBayClearsFourSecondsLaterAndIgnoresHitsMeanwhile) {
    start(kHard);
    ParkingFinalDestination& bay = *gc->levelController->LevelCompleteParking;
    carry(bay.transform().position(), bay.transform().eulerAngles().y);
    EXPECT_TRUE(bay.reached);
    EXPECT_TRUE(parking->waitingForLevelComplete);
    Collision late;
    SceneObject& c = cone({-300.0f, 0.0f, 540.0f});
    late.collider = c.getComponent<Collider>();
    late.gameObject = &c;
    // This is a new obstacle, which would normally cost a chance; it is ignored because the bay
    // has already been reached.
    parking->GotHit(late);
    EXPECT_EQ(parking->hits(), 0);
    // The two waits bracket the four seconds: still playing at 3.8 s, clear by 4.1 s, with carry's
    // three frames adding only 0.05 s.
    runSeconds(3.8);
    EXPECT_EQ(gc->currentState, GameState::isGamePlay);
    runSeconds(0.3);
    EXPECT_EQ(gc->currentState, GameState::isLevelClear);
    EXPECT_EQ(gc->levelController->LevelCompleteParking->cameraPreview->virtualCamera->priority, 100);
}

class PrecisionBayTest : public ParkingTest {
protected:
    void SetUp() override {
        start(kPrecision);
        bay = gc->levelController->LevelCompleteParkingPrecision.get();
        bayYaw = bay->transform().eulerAngles().y;
    }
    // The heading comes from the stored bayYaw, so a test that turns the bay must update bayYaw as
    // well.
    void park(float yawOffset) { carry(bay->transform().position(), bayYaw + yawOffset); }
    ParkingPrecisionFinalDestination* bay = nullptr;
    float bayYaw = 0.0f;
};

TEST_F(PrecisionBayTest, AStraightStillParkCompletesAndGlidesIntoTheBay) {
    park(2.0f);
    // Still, covering all four detectors, two degrees off: parked at once.
    EXPECT_EQ(bay->detectorsCovered(), 4);
    EXPECT_TRUE(bay->reached);
    for (const auto& m : bay->allDetectorsMeshes) EXPECT_FALSE(m->enabled());
    runSeconds(1.1);
    EXPECT_LT(angleBetween(vehicle->transform().rotation(), bay->transform().rotation()), 0.5f);
    runSeconds(3.0);
    EXPECT_EQ(gc->currentState, GameState::isLevelClear);
}

TEST_F(PrecisionBayTest, AHeadingSevenDegreesOffAsksForPrecisionUntilStraightened) {
    bay->useAngleCheck = true;
    park(7.0f);
    runFrames(3);
    EXPECT_FALSE(bay->reached);
    EXPECT_TRUE(parking->precisionParking->activeSelf());
    // Only the heading changes, from 7 to 4 degrees off, so the angle alone decides between
    // refusal and acceptance.
    vehicle->transform().setRotation(eulerToQuat({0.0f, bayYaw + 4.0f, 0.0f}));
    runFrames(3);
    EXPECT_TRUE(bay->reached);
}

TEST_F(PrecisionBayTest, HeadingsAcrossNorthCompareTheShortWay) {
    bay->useAngleCheck = true;
    bay->transform().setRotation(eulerToQuat({0.0f, 1.0f, 0.0f}));
    bayYaw = 1.0f;
    // 1 - 2 gives -1, which is the same heading as 359. Plain subtraction from the bay's 1 degree
    // would give 358 degrees, while the short way round is 2.
    park(-2.0f); // 359 degrees
    runFrames(3);
    EXPECT_TRUE(bay->reached);
}

TEST_F(PrecisionBayTest, AVehicleStillMovingIsNotParkedUntilItStops) {
    // Rolling into the bay at 11 km/h: every detector is covered, but the park waits for a stop.
    vehicle->rigidBody()->setKinematic(false);
    // Starts one metre behind the bay's centre. Four frames at 3 m/s cover about 0.2 m, so the
    // vehicle is still rolling when it is checked.
    vehicle->transform().setPositionAndRotation(bay->transform().position() - bay->transform().forward() * 1.0f,
                                                bay->transform().rotation());
    runFrames(1);
    vehicle->rigidBody()->setVelocity(bay->transform().forward() * 3.0f);
    runFrames(4);
    EXPECT_TRUE(bay->accepted());
    EXPECT_GT(vehicle->speed(), 1.0f);
    EXPECT_FALSE(bay->reached);
    controls->brakeHeld = true;
    runSeconds(2.0);
    EXPECT_TRUE(bay->reached);
}

TEST_F(PrecisionBayTest, AReverseBayEnteredNoseFirstShowsTheHintAndCountsNoDetector) {
    bay->useReverseCheck = true;
    park(180.0f);
    EXPECT_FALSE(bay->accepted());
    EXPECT_TRUE(gc->reverseIndication->activeSelf());
    // The vehicle stands right on the bay, yet facing the wrong way keeps every detector from
    // counting.
    for (const auto& d : bay->allDetectors) EXPECT_FALSE(d->ShouldInvoke);
    EXPECT_EQ(bay->detectorsCovered(), 0);
}

TEST_F(PrecisionBayTest, LeavingTheBayHidesThePrecisionHint) {
    bay->useAngleCheck = true;
    park(9.0f);
    runFrames(2);
    // The hint has to be up first, or finding it hidden after the move would prove nothing.
    ASSERT_TRUE(parking->precisionParking->activeSelf());
    carry({-300.0f, 0.0f, 560.0f}, 0.0f);
    EXPECT_FALSE(parking->precisionParking->activeSelf());
    EXPECT_FALSE(bay->accepted());
}

TEST_F(ParkingTest, TheTopDownCameraRidesTheVehicleAndShowsNearObstaclesButNeverOnALowEndDevice) {
    start(kPrecision);
    runSeconds(1.2); // attached a second after the mode starts
    ParkingCameraSystem& cams = *parking->cameraSystem;
    ASSERT_TRUE(cams.attached());
    Camera& top = *cams.detectCamera;
    EXPECT_TRUE(top.transform().isChildOf(vehicle->transform()));
    EXPECT_NEAR(top.transform().eulerAngles().x, 90.0f, 0.5f) << "looking straight down";
    EXPECT_FALSE(top.enabled());
    const Vec3 p = vehicle->transform().position() + vehicle->transform().forward() * 6.5f;
    SceneObject& c = cone(p);
    runFrames(3);
    EXPECT_TRUE(top.enabled());
    EXPECT_TRUE(cams.CanvasEntry->activeSelf());
    engine->destroy(c);
    runFrames(3);
    EXPECT_FALSE(top.enabled()) << "hidden again when the obstacle has gone";

    // On a low-end device the view never shows.
    prefs->setInt("LowEnd", 1);
    // The cone returns to the spot that brought the view up before, so the preference is what
    // makes the difference.
    cone(p);
    runFrames(3);
    EXPECT_FALSE(top.enabled());
}

} // namespace
} // namespace hh::test
