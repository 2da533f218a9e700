// A truck couples a semi-trailer, drives and turns with it, and leaves it parked after uncoupling; also
// when the trailer is first made a child of the truck and placed on the hitch, as missions do.
#include "fixtures/vehicle_fixture.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_trailer.h"

namespace hh::test {
namespace {

// Physical checks of a truck and trailer coupling, run on the pair the base fixture supplies. Each
// test couples with attachTo, lets the simulation run, then looks at both ends of the link and at
// the gap between the two hitch points. The coupling ends either through detach or because the
// truck is destroyed, and the landing gear must then be enabled again.
class TrailerTest : public TruckAndTrailerTest {
protected:
    // Both helpers work from the current transforms, so the distance between them is the
    // coupling's gap at that moment.
    Vec3 kingpin() const { return trailer->transform().transformPoint(trailer->hitchPoint); }
    Vec3 hitch() const { return truck->transform().transformPoint(truck->hitchPoint); }
};

TEST_F(TrailerTest, TheCoupledRigDrivesTurnsAndLeavesTheTrailerParkedWhenUncoupled) {
    // Read before coupling, while the trailer still stands on its legs; the last check compares
    // against it.
    const float parkedFront = kingpin().y;
    ASSERT_TRUE(trailer->attachTo(*truck));
    EXPECT_EQ(trailer->attachedVehicle(), truck);
    EXPECT_EQ(truck->attachedTrailer(), trailer);
    EXPECT_FALSE(trailer->landingGear->enabled()) << "legs up while coupled";

    keep(*truck, 30.0f, 0.0f, 20.0);
    EXPECT_GT(truck->speed(), 25.0f);
    EXPECT_GT(trailer->transform().position().z, 100.0f) << "the trailer came along";
    EXPECT_LT(glm::length(kingpin() - hitch()), 0.1f);

    // Only the headings before and after are compared, so a nearly full circle would look like a
    // small turn. Keep that in mind when changing the steering or the duration.
    const float yawBefore = trailer->transform().eulerAngles().y;
    keep(*truck, 15.0f, 0.6f, 15.0);
    EXPECT_GT(std::abs(deltaAngle(yawBefore, trailer->transform().eulerAngles().y)), 45.0f) << "the trailer followed the turn";
    EXPECT_LT(glm::length(kingpin() - hitch()), 0.1f);
    EXPECT_LT(angleBetween(trailer->transform().up(), kUp), 8.0f);
    for (int i = 0; i < trailer->wheelCount(); ++i) EXPECT_TRUE(trailer->wheel(i).isGrounded()) << trailer->wheel(i).name();

    keep(*truck, 0.0f, 0.0f, 8.0);
    trailer->detach();
    EXPECT_EQ(trailer->attachedVehicle(), nullptr);
    EXPECT_EQ(truck->attachedTrailer(), nullptr);
    EXPECT_TRUE(trailer->landingGear->enabled());
    // Taken after detach, so the later distance counts only movement since uncoupling.
    const Vec3 parkedAt = trailer->transform().position();
    keep(*truck, 20.0f, 0.0f, 10.0);
    EXPECT_GT(glm::length(hitch() - kingpin()), 20.0f) << "the truck drove off";
    EXPECT_LT(glm::length(trailer->transform().position() - parkedAt), 1.0f) << "the trailer stays on its brakes";
    EXPECT_NEAR(kingpin().y, parkedFront, 0.15f) << "resting on its legs again";
}

TEST_F(TrailerTest, ATrailerPlacedUnderTheTruckAsAChildCouplesAndFollows) {
    // Park the trailer somewhere else, then put it on the hitch the way a mission does.
    trailer->transform().setPosition({30.0f, 0.0f, 0.0f});
    runSeconds(1.0);
    trailer->transform().setParent(&truck->transform());
    trailer->transform().setPositionAndRotation(truck->transform().position(), truck->transform().rotation());
    // The order matters: the offset is in the truck's space, so the parent must be set first. The
    // line above gives the trailer the truck's rotation, and this one then replaces only its
    // position.
    trailer->transform().setLocalPosition(trailerOffset(truckSpec(), trailerSpec()));
    ASSERT_TRUE(trailer->attachTo(*truck));
    runSeconds(0.5);
    EXPECT_LT(glm::length(kingpin() - hitch()), 0.1f);
    keep(*truck, 25.0f, 0.3f, 15.0);
    EXPECT_GT(truck->speed(), 15.0f);
    EXPECT_LT(glm::length(kingpin() - hitch()), 0.1f);
    // Measured from zero instead of a saved yaw, so it relies on the rig starting out at heading
    // 0.
    EXPECT_GT(std::abs(deltaAngle(0.0f, trailer->transform().eulerAngles().y)), 20.0f);
    EXPECT_LT(angleBetween(trailer->transform().up(), kUp), 8.0f);
}

TEST_F(TrailerTest, DestroyingTheTruckBreaksTheCoupling) {
    ASSERT_TRUE(trailer->attachTo(*truck));
    runSeconds(0.5);
    // No detach comes first: the trailer has to let go by itself. From here on only the trailer is
    // read, since hitch() goes through the truck.
    engine->destroy(truck->sceneObject());
    runSeconds(1.0);
    EXPECT_EQ(trailer->attachedVehicle(), nullptr);
    EXPECT_TRUE(trailer->landingGear->enabled());
    EXPECT_GT(trailer->transform().position().y, -0.2f) << "it stands on its legs";
}

} // namespace
} // namespace hh::test
