// A career level driven through: the checkpoint chain, the career bay and the parking-bar bay, and the
// guidance arrow. The player's vehicle is frozen and carried from place to place.
#include "fixtures/game_fixture.h"
#include "gameplay/arrow_look_at.h"
#include "gameplay/checkpoint.h"
#include "gameplay/destinations.h"
#include "gameplay/level.h"
#include "platform/audio/game_clips.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/image.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "utilities/fixed_position.h"

namespace hh::test {
namespace {

// Index into the saved level list, not the number the player sees: index 6 is the first career
// level, which the display shows as "Level 1".
constexpr int kLevel = 6;

// Loads the career level and waits until it is playable, so that each test starts with a spawned
// vehicle and an untouched checkpoint chain. The pointers below belong to the scene loaded here; a
// test that loads another level has to fetch them again.
class CareerTest : public GameTest {
protected:
    // The vehicle is looked up after runUntilPlaying because it is spawned in the frames after the
    // load, not by playLevel itself. If it is missing, the fatal assertion makes the test
    // framework skip the test body, so carry never works on a null vehicle.
    void SetUp() override {
        gc = &playLevel(kLevel);
        runUntilPlaying();
        vehicle = VehicleRegistry::of(*engine).playerVehicle();
        ASSERT_NE(vehicle, nullptr);
        chain = gc->level->checkpointManager.get();
    }
    /// Carries the frozen vehicle to a place and lets physics notice.
    void carry(const Vec3& p, float yaw) {
        // The body stays kinematic after carry returns, so gravity and contacts do not shift it
        // between steps. A test about a freely moving vehicle has to release it again.
        vehicle->rigidBody()->setKinematic(true);
        vehicle->transform().setPositionAndRotation(p, eulerToQuat({0.0f, yaw, 0.0f}));
        runFrames(3);
    }
    // A spot far from the course. Going there between two visits makes the next carry a fresh
    // entry into a trigger instead of a continued stay.
    void away() { carry({-800, 0, -800}, 0.0f); }
    Transform& checkpoint(int i) { return *chain->CPArray[static_cast<size_t>(i)]; }
    // Reads the gate's own flag, so a hidden parent does not make a revealed gate look hidden.
    bool visible(int i) { return checkpoint(i).sceneObject().activeSelf(); }

    GameControllerScript* gc = nullptr;
    VehicleController* vehicle = nullptr;
    Checkpoint* chain = nullptr;
};

// Walks the whole chain in order and checks after each gate that the count, the reset point and
// the visible gate advance together.
TEST_F(CareerTest, ReachingCheckpointsInOrderMovesTheResetPointAndRevealsTheBay) {
    // Three gates give the loop a first, a middle and a last one; with fewer, the middle step
    // would go untested.
    ASSERT_GE(chain->CPArray.size(), 3u);
    const int n = static_cast<int>(chain->CPArray.size());
    EXPECT_TRUE(visible(0));
    EXPECT_FALSE(visible(1));
    EXPECT_EQ(gc->lastCheckpoint.get(), gc->levelManager->instPoint.get()) << "before the first: the start";
    FinalDestination& finalBay = *gc->levelManager->finalDestination;
    EXPECT_FALSE(finalBay.sceneObject().activeSelf());
    for (int i = 0; i < n; ++i) {
        carry(checkpoint(i).position(), checkpoint(i).eulerAngles().y);
        EXPECT_EQ(chain->passed(), i + 1);
        EXPECT_EQ(gc->lastCheckpoint.get(), &checkpoint(i));
        // Just the next gate may be showing. After gate 0 that is gate 1; after the last, i + 1
        // equals n, no k matches, and so all gates must be hidden.
        for (int k = 0; k < n; ++k) EXPECT_EQ(visible(k), k == i + 1) << "after " << i << ", checkpoint " << k;
        away();
    }
    EXPECT_TRUE(finalBay.sceneObject().activeInHierarchy());
    // With no gate left to aim at, the chain's target passes to the final bay.
    EXPECT_EQ(chain->targetCheckpoint.get(), &finalBay.transform());
    EXPECT_EQ(playedCount(GameClips::kCheckpointChime), n);
    // A late touch of the last gate changes nothing.
    carry(checkpoint(n - 1).position(), 0.0f);
    EXPECT_EQ(chain->passed(), n);
}

// The player's vehicle is left where it spawned, so the pass can only come from the hand-built
// trailer.
TEST_F(CareerTest, ATrailerTakesACheckpointJustAsTheCabDoes) {
    SceneObject& trailer = engine->scenes().activeScene()->createObject("Trailer");
    trailer.tag = "Trailer";
    // Kinematic, so that the trailer stays in the gate instead of falling during the three frames.
    trailer.addComponent<RigidBody>(500.0f).setKinematic(true);
    trailer.addComponent<BoxCollider>(Vec3(2.5f, 3.0f, 10.0f));
    // Raised by 1.5, half of the 3.0 height given to its collider, so the box stands on the gate's
    // position rather than being sunk halfway through it.
    trailer.transform().setPosition(checkpoint(0).position() + Vec3(0, 1.5f, 0));
    runFrames(3);
    EXPECT_EQ(chain->passed(), 1);
}

TEST_F(CareerTest, TheCareerBayPullsTheVehicleInAndClearsFourRealSecondsLaterEvenPaused) {
    prefs->setInt("Sound", 1);
    NewCareerFinalDestination& bay = *gc->levelController->NewLevelCompleteObject;
    // Released first, so that the kinematic state checked after the arrival is the bay's doing and
    // not left over from the test.
    vehicle->rigidBody()->setKinematic(false);
    // Four metres behind the bay along its own forward axis, which works whichever way the bay is
    // turned.
    vehicle->transform().setPosition(bay.transform().position() + bay.transform().forward() * -4.0f);
    runFrames(2);
    ASSERT_TRUE(bay.arrived());
    EXPECT_TRUE(vehicle->rigidBody()->isKinematic());
    EXPECT_FALSE(bay.getComponent<Collider>()->enabled()) << "one arrival only";
    // Pausing stops game time, so a clear that still comes shows that the wait is counted in real
    // time. The checks at about 3.5 s and 4.1 s bracket the four seconds.
    gc->pauseGame();
    runSeconds(3.5);
    EXPECT_NE(gc->currentState, GameState::isLevelClear);
    EXPECT_EQ(playedCount(GameClips::kCelebration), 1);
    runSeconds(0.6);
    EXPECT_EQ(gc->currentState, GameState::isLevelClear);
}

// Starts 4 m short and 20 degrees askew, so both the position and the rotation have to be
// corrected by the glide.
TEST_F(CareerTest, TheCareerBayGlidesTheVehicleOntoItsPoseInASecond) {
    NewCareerFinalDestination& bay = *gc->levelController->NewLevelCompleteObject;
    vehicle->transform().setPositionAndRotation(bay.transform().position() - bay.transform().forward() * 4.0f,
                                                eulerToQuat({0.0f, bay.transform().eulerAngles().y + 20.0f, 0.0f}));
    runFrames(2);
    ASSERT_TRUE(bay.arrived());
    // A little over the one-second glide; the tolerances then ask for the final pose, not merely
    // an approach to it.
    runSeconds(1.1);
    EXPECT_LT(glm::length(vehicle->transform().position() - bay.transform().position()), 0.05f);
    EXPECT_LT(angleBetween(vehicle->transform().rotation(), bay.transform().rotation()), 0.5f);
}

// The clear must not depend on the sound being played: the setting is off before the arrival, and
// the level still ends after the four seconds.
TEST_F(CareerTest, WithSoundOffTheBayStillClearsWithoutItsFanfare) {
    prefs->setInt("Sound", 0);
    NewCareerFinalDestination& bay = *gc->levelController->NewLevelCompleteObject;
    carry(bay.transform().position(), bay.transform().eulerAngles().y);
    runSeconds(4.2);
    EXPECT_EQ(gc->currentState, GameState::isLevelClear);
    EXPECT_EQ(playedCount(GameClips::kCelebration), 0);
}

// Reuses the career scene but makes its parking-bar bay the one that reacts, so the bar's timing
// can be tested without the career bay taking the vehicle.
class ParkingBarTest : public CareerTest {
protected:
    void SetUp() override {
        CareerTest::SetUp();
        // The parking-bar bay on its own, as a level whose own destination it is would have it: the
        // career bay around it stands aside.
        bay = gc->levelManager->finalDestination.get();
        gc->levelController->NewLevelCompleteObject->getComponent<Collider>()->setEnabled(false);
        // This bay starts hidden and is normally revealed by the last checkpoint; here it is
        // switched on directly, and one frame is run before a vehicle is carried in.
        bay->sceneObject().setActive(true);
        bay->setEnabled(true);
        runFrames(1);
    }
    bool barShown() { return gc->parkingBar->activeSelf(); }
    FinalDestination* bay = nullptr;
};

// The bar needs 1 s and the clear follows 2 s later, so about 3 s after entry. The checks fall
// near 2.9 s, still playing, and 3.2 s, cleared.
TEST_F(ParkingBarTest, StayingInsideForASecondFillsTheBarAndClearsTwoSecondsLater) {
    carry(bay->transform().position() - bay->transform().forward() * 1.0f, bay->transform().eulerAngles().y);
    EXPECT_TRUE(bay->isTiming());
    EXPECT_TRUE(barShown());
    runSeconds(1.1);
    EXPECT_TRUE(bay->isOver());
    EXPECT_FALSE(barShown());
    // The raised priority is what brings the bay's camera forward once the bar is full; while the
    // bay is unused it stands at 0.
    EXPECT_EQ(bay->Cam->priority, 20);
    runSeconds(1.8);
    EXPECT_NE(gc->currentState, GameState::isLevelClear);
    runSeconds(0.3);
    EXPECT_EQ(gc->currentState, GameState::isLevelClear);
}

// Two stays of 0.6 s add up to 1.2 s, enough to fill the bar if time were kept across the exit.
// The bay must still be open after the second 0.6 s and finish with the next 0.5 s.
TEST_F(ParkingBarTest, LeavingBeforeASecondStartsTheWaitAgain) {
    carry(bay->transform().position(), bay->transform().eulerAngles().y);
    runSeconds(0.6);
    away();
    EXPECT_FALSE(bay->isTiming());
    EXPECT_FALSE(barShown());
    EXPECT_EQ(gc->parkingBarFill->fillAmount, 0.0f);
    carry(bay->transform().position(), bay->transform().eulerAngles().y);
    runSeconds(0.6);
    EXPECT_FALSE(bay->isOver()) << "the second stay counts from zero";
    runSeconds(0.5);
    EXPECT_TRUE(bay->isOver());
}

TEST_F(ParkingBarTest, AReverseBayEnteredNoseFirstShowsTheHintAndKeepsTheBarClosed) {
    bay->reverseParking = true;
    const float bayYaw = bay->transform().eulerAngles().y;
    // The same yaw as the bay means nose first, which a reverse bay refuses.
    carry(bay->transform().position(), bayYaw);
    EXPECT_FALSE(bay->isTiming());
    EXPECT_TRUE(gc->reverseIndication->activeSelf());
    runSeconds(3.1);
    EXPECT_FALSE(gc->reverseIndication->activeSelf()) << "the hint goes after 3 s";
    EXPECT_FALSE(barShown());
    // Leaving first makes the turned vehicle enter anew, so its direction is judged again at the
    // entry.
    away();
    carry(bay->transform().position(), bayYaw + 180.0f);
    EXPECT_TRUE(bay->isTiming()) << "backed in, the timer starts";
}

TEST_F(CareerTest, TheArrowTurnsToItsTargetUntilItIsClose) {
    ArrowLookAt& arrow = *engine->findObjectOfType<ArrowLookAt>();
    // Switched off so that the positions set below stay as given and the arrow's own turning is
    // what gets measured.
    arrow.getComponent<fixedPosition>()->setEnabled(false);
    Transform& target = *arrow.Target;
    // The target lies 40 m ahead along +z, so facing it means a yaw of 0; the arrow starts at 90
    // to have a clear turn to make.
    arrow.transform().setPosition(target.position() + Vec3(0, 0, -40));
    arrow.transform().setRotation(eulerToQuat({0, 90, 0}));
    runSeconds(2.0);
    // deltaAngle wraps around the circle, so a yaw of 359.5 counts as half a degree off and not as
    // 359.5.
    EXPECT_NEAR(deltaAngle(arrow.transform().eulerAngles().y, 0.0f), 0.0f, 2.0f) << "turned to face the target";
    arrow.transform().setPosition(target.position() + Vec3(0, 0, -6.9f));
    arrow.transform().setRotation(eulerToQuat({0, 90, 0}));
    runSeconds(1.0);
    EXPECT_NEAR(arrow.transform().eulerAngles().y, 90.0f, 0.01f) << "closer than about 7 m it stays put";
}

// Built on GameTest because free roam has to be set before the level loads, and CareerTest would
// already have loaded it in SetUp.
TEST_F(GameTest, InFreeRoamTheArrowIsHidden) {
    PrefsManager::SetFreeRoam(true);
    playLevel(6);
    runFrames(1);
    EXPECT_EQ(engine->findObjectOfType<ArrowLookAt>(), nullptr);
    // Passing true includes inactive objects. Found this way but not by the plain search, the
    // arrow exists in the scene and is merely switched off.
    EXPECT_NE(engine->findObjectOfType<ArrowLookAt>(true), nullptr);
}

} // namespace
} // namespace hh::test
