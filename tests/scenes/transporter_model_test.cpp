// The car transporter as built for the missions: its ramps swing to the road and the lower deck, a car
// can be driven up them onto the top deck and into its slot, and a loaded car stays on the deck while
// the truck drives the rig round.
#include "fixtures/vehicle_fixture.h"
#include "missions/car_transporter_pickup.h"
#include "missions/transporter_rig.h"
#include "platform/tween/tween_system.h"
#include "platform/vehicle/vehicle_trailer.h"
#include "scenes/trailer_models.h"
#include "vehicle/shift_to_car.h"

#include <cmath>

namespace hh::test {
namespace {

// Hitches a car transporter to a truck on flat ground, then works its ramps by trigger and checks
// where the ramps, a loaded car and the rig end up. SetUp gives each test a settled, coupled rig,
// and rigFrame is the moving frame in which positions on the transporter are expressed. Loading
// depends on order: the ramps go down, the car is handed to the player, the pickup is enabled and
// becomes ready, and only then does driveOn steer the car up to its slot. The ramps close before
// the truck pulls away.
class TransporterModelTest : public VehicleTest {
protected:
    void SetUp() override {
        engine->addSystem<TweenSystem>(*engine);
        scene = &groundScene();
        VehicleSpec ts = truckSpec();
        truck = &spawn(*scene, ts, {0.0f, 0.0f, 30.0f});
        truck->hitchPoint = truckTowHitch(ts.length);
        model = buildCarTransporter(*scene, "Transporter", nullptr, false);
        // Puts the root where the two hitch points meet. With the truck's hitch at z -4 and the
        // trailer's at z 5, the root goes to z -9 in the truck's frame. This needs truck and rig
        // to face the same way, and the truck's hitchPoint to be set already.
        model.rig.root->transform().setPosition(truck->transform().transformPoint(truck->hitchPoint - model.rig.trailer->hitchPoint));
        settle(*truck);
        ASSERT_TRUE(model.rig.trailer->attachTo(*truck));
        runSeconds(1.0);
    }
    Transform& rigFrame() const { return model.rig.root->transform(); }

    /// Drives `car` along the transporter's middle line toward its front until `done`, at a walking pace.
    double driveOn(VehicleController& car, const std::function<bool()>& done, double maxSeconds) {
        // The steering is worked out afresh on each step. A negative result means that maxSeconds
        // ran out before done held.
        return runUntil(done, maxSeconds, [&] {
            const Vec3 local = rigFrame().inverseTransformPoint(car.transform().position());
            // Aims at a point 4 m further on along the middle line. A car facing forward but 1 m
            // to the right has its aim at (-1, 4); the sideways part is -0.24, and times 3 that
            // steers about -0.73, back to the left.
            const Vec3 aim = rigFrame().transformPoint({0.0f, local.y, local.z + 4.0f});
            Vec3 to = aim - car.transform().position();
            // Height is dropped so that the slope of a ramp does not weaken the steering.
            to.y = 0.0f;
            VehicleInputs in = cruise(car, 6.0f, 0.0f);
            in.steer = std::clamp(glm::dot(glm::normalize(to), car.transform().right()) * 3.0f, -1.0f, 1.0f);
            car.inputs() = in;
        });
    }

    Scene* scene = nullptr;
    VehicleController* truck = nullptr;
    TransporterModel model;
};

TEST_F(TransporterModelTest, TheRampsSwingDownToTheRoadAndTheLowerDeck) {
    SceneObject* flap = model.rig.root->findChild("RearFlapHinge/RearFlap");
    SceneObject* top = model.rig.root->findChild("TopRampHinge/TopRamp");
    ASSERT_TRUE(flap && top);
    // Gives the middle of the ramp's rear end, half the collider's length behind the object's
    // origin. It holds only while the collider is centred on that origin.
    const auto tip = [](SceneObject& o) { return o.transform().transformPoint({0.0f, 0.0f, -o.getComponent<BoxCollider>()->size.z * 0.5f}); };
    EXPECT_GT(tip(*flap).y, 1.8f) << "closed, the flap stands up at the rear; " << tip(*flap).y;
    model.parts->SetTrigger("OpenTop");
    runSeconds(2.0);
    EXPECT_FALSE(model.parts->moving());
    EXPECT_NEAR(tip(*flap).y, 0.0f, 0.15f) << "the flap reaches the road";
    EXPECT_NEAR(tip(*top).y, 0.55f, 0.15f) << "the top deck's rear rests on the lower deck";
    model.parts->SetTrigger("CloseTop");
    runSeconds(2.0);
    EXPECT_NEAR(tip(*top).y, 2.2f, 0.1f);
    EXPECT_GT(tip(*flap).y, 1.8f);
}

TEST_F(TransporterModelTest, ACarDrivesUpTheRampsIntoItsTopSlotAndStaysOnTheDeckWhileTheRigDrives) {
    model.parts->SetTrigger("OpenTop");
    runSeconds(2.0);
    SceneObject& carObj = buildLoadCar(*scene, "Car1", nullptr, {0.8f, 0.1f, 0.1f});
    // The approach point is in the rig's own frame, so both position and heading are taken through
    // it and the car starts in line with the ramps.
    carObj.transform().setPositionAndRotation(rigFrame().transformPoint(TransporterModel::approach(0)), rigFrame().rotation());
    VehicleController& car = *carObj.getComponent<VehicleController>();
    runFrames(1);
    carObj.getComponent<ShiftToCar>()->Initiate();
    auto& pickup = model.slots[0]->addComponent<CarTransporterPickup>();
    pickup.EnableSelf();
    runSeconds(2.1);
    // The drive below ends only when the pickup takes the car, so it has to be ready before the
    // car sets off.
    ASSERT_TRUE(pickup.canPickCar);
    const double took = driveOn(car, [&] { return pickup.car() != nullptr; }, 40.0);
    ASSERT_GE(took, 0.0) << "the car reached its slot; it stands at "
                         << rigFrame().inverseTransformPoint(car.transform().position()).z;
    EXPECT_EQ(pickup.car(), &car);
    EXPECT_FALSE(car.canControl) << "taken out of the player's hands";
    runSeconds(1.5);
    carObj.getComponent<ShiftToCar>()->CompleteTask();
    // Good only while the rig stands still; the driving loop below reads the slot's position again
    // on each frame.
    const Vec3 slot = model.slots[0]->transform().position();
    EXPECT_LT(glm::length(car.transform().position() - slot), 0.05f);
    EXPECT_GT(car.transform().position().y, 2.0f) << "up on the top deck";

    // Full throttle on a loaded car does nothing.
    for (int i = 0; i < 120; ++i) {
        car.inputs().throttle = 1.0f;
        runFrames(1);
    }
    EXPECT_LT(glm::length(car.transform().position() - model.slots[0]->transform().position()), 0.05f);

    model.parts->SetTrigger("CloseTop");
    runSeconds(2.0);
    float worst = 0.0f;
    bool finite = true;
    const int frames = 60 * 25;
    for (int i = 0; i < frames; ++i) {
        // Runs straight for the first 601 frames, about 10 s, and then turns for the remaining 15
        // s.
        truck->inputs() = cruise(*truck, 20.0f, i > 600 ? 0.5f : 0.0f);
        runFrames(1);
        // Keeps the largest gap of the whole drive, so a brief slip counts even if the car returns
        // to its slot.
        worst = std::max(worst, glm::length(car.transform().position() - model.slots[0]->transform().position()));
        const Vec3 p = rigFrame().position();
        // std::max drops a NaN distance and keeps the old worst, so a physics blow-up could pass
        // unseen there. One bad coordinate makes the whole sum non-finite.
        finite = finite && std::isfinite(p.x + p.y + p.z);
    }
    EXPECT_TRUE(finite);
    EXPECT_GT(glm::length(rigFrame().position() - Vec3(0.0f, 0.0f, 20.0f)), 40.0f) << "the rig drove off";
    EXPECT_LT(worst, 0.05f) << "the car stayed in its slot";
    // A rig that has tipped over could still satisfy the distance checks above.
    EXPECT_LT(angleBetween(rigFrame().up(), kUp), 10.0f);
}

} // namespace
} // namespace hh::test
