// Switching the player into a vehicle lying ready, taking it back and pinning it.
#include "fixtures/vehicle_fixture.h"
#include "platform/cameras/camera.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/tween/tween_system.h"
#include "vehicle/shift_to_car.h"

namespace hh::test {
namespace {

// ShiftToCar keeps a waiting car inert until Initiate makes it the registered player vehicle, and
// CompleteTask takes it back and pins it a second later. SetUp puts a truck in the player's place
// first, so a handover shows as the registry changing from truck to car. Handing over and taking
// back act within the call, while the pin and CallInitiateWithWait need time to pass.
class ShiftToCarTest : public VehicleTest {
protected:
    void SetUp() override {
        // The pinning test fetches this system from the engine to move the car.
        engine->addSystem<TweenSystem>(*engine);
        scene = &groundScene();
        SceneObject& camObj = scene->createObject("ChaseCamera");
        camObj.addComponent<Camera>();
        camera = &camObj.addComponent<VehicleCamera>();
        truck = &spawn(*scene, truckSpec());
        registry().registerPlayerVehicle(*truck);
        car = &spawn(*scene, busSpec(), {20.0f, 0.0f, 0.0f});
        marker = &scene->createObject("Marker");
        shift = &car->sceneObject().addComponent<ShiftToCar>();
        shift->vehicle = *car;
        shift->toCloseOnShift = {*marker};
        // The car and marker are assigned before this second runs, because by its end the
        // component must have made the car inert.
        runSeconds(1.0);
    }
    VehicleRegistry& registry() { return VehicleRegistry::of(*engine); }

    Scene* scene = nullptr;
    VehicleCamera* camera = nullptr;
    VehicleController* truck = nullptr;
    VehicleController* car = nullptr;
    SceneObject* marker = nullptr;
    ShiftToCar* shift = nullptr;
};

TEST_F(ShiftToCarTest, TheVehicleStandsInertUntilHandedControl) {
    EXPECT_FALSE(car->enabled());
    EXPECT_TRUE(car->rigidBody()->isKinematic());
    shift->Initiate();
    EXPECT_EQ(registry().playerVehicle(), car);
    EXPECT_EQ(camera->target(), car);
    EXPECT_TRUE(car->enabled());
    EXPECT_TRUE(car->canControl);
    EXPECT_FALSE(car->rigidBody()->isKinematic());
    // Objects in toCloseOnShift are switched off by the handover and come back on with
    // CompleteTask.
    EXPECT_FALSE(marker->activeSelf());
    const Vec3 at = car->transform().position();
    keep(*car, 20.0f, 0.0f, 5.0);
    EXPECT_GT(glm::length(car->transform().position() - at), 10.0f) << "the player drives it";
}

TEST_F(ShiftToCarTest, TakenBackItIsPinnedWhereItStandsASecondLaterRelativeToItsParent) {
    shift->Initiate();
    keep(*car, 10.0f, 0.0f, 2.0);
    SceneObject& deck = scene->createObject("Deck");
    // With the deck placed at the car's position, the car starts close to local zero, so the move
    // to local z 1 below is a real change.
    deck.transform().setPosition(car->transform().position());
    car->transform().setParent(&deck.transform(), true);
    shift->CompleteTask();
    EXPECT_EQ(registry().playerVehicle(), nullptr);
    EXPECT_FALSE(car->enabled());
    EXPECT_TRUE(car->rigidBody()->isKinematic());
    EXPECT_TRUE(marker->activeSelf());
    // Still being drawn into place for most of that second.
    engine->system<TweenSystem>().moveLocal(car->transform(), Vec3(0.0f, 0.5f, 1.0f), 0.8f);
    // The move ends after 0.8 s and the pin falls at 1 s, so 1.1 s covers both. The pinned place
    // must be where the move ended, z 1, not where the car stood when CompleteTask was called.
    runSeconds(1.1);
    ASSERT_TRUE(shift->isPinned());
    const Vec3 pinned = car->transform().localPosition();
    EXPECT_NEAR(pinned.z, 1.0f, 0.05f);
    deck.transform().setPosition(deck.transform().position() + Vec3(30.0f, 0.0f, 5.0f));
    // The deck has moved and the car is pushed 3 off its place on it. Only a pin held in the
    // parent's frame brings back the same local position; one held in the world would not.
    car->transform().setLocalPosition(pinned + Vec3(0.0f, 0.0f, 3.0f));
    runFrames(2);
    EXPECT_LT(glm::length(car->transform().localPosition() - pinned), 1e-4f) << "held on its parent";
    shift->Initiate();
    EXPECT_FALSE(car->enabled()) << "a pinned vehicle stays pinned";
}

TEST_F(ShiftToCarTest, HandingOverWithoutWaitHappensOnTheNextFrame) {
    shift->CallInitiateWithWait(0.0f);
    // Even a wait of 0 does not hand over inside the call.
    EXPECT_EQ(registry().playerVehicle(), truck);
    runFrames(1);
    EXPECT_EQ(registry().playerVehicle(), car);
}

TEST_F(ShiftToCarTest, HandingOverAfterAWaitCountsRealTimeThroughAPause) {
    // With the time scale at 0 the game clock stands still, so the handover between 0.9 s and 1.1
    // s can only come from real time.
    engine->time().setTimeScale(0.0f);
    shift->CallInitiateWithWait(1.0f);
    runSeconds(0.9);
    EXPECT_EQ(registry().playerVehicle(), truck);
    runSeconds(0.2);
    EXPECT_EQ(registry().playerVehicle(), car);
}

} // namespace
} // namespace hh::test
