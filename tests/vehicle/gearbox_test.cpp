// The three gearboxes, auto-reverse and the reverse speed limit; the control flag, the engine with its
// delayed start, the damage switch, and the wheels' contact and visuals.
#include "fixtures/vehicle_fixture.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"

namespace hh::test {
namespace {

class GearboxTest : public VehicleTest {
protected:
    VehicleSettings& settings() { return VehicleSettings::of(*engine); }
    // Steering keeps its default, so these inputs differ in the pedals alone.
    VehicleInputs pedal(float throttle, float brake) {
        VehicleInputs in;
        in.throttle = throttle;
        in.brake = brake;
        return in;
    }
};

TEST_F(GearboxTest, ManualGearboxStaysInTheGearTheDriverPicks) {
    settings().automaticGear = false;
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    settle(bus);
    ASSERT_EQ(bus.gearboxMode(), GearboxMode::Manual);
    // Fifteen seconds at full throttle would be enough for an automatic to shift; a manual must
    // stay in first and run up to its rev limit.
    hold(bus, pedal(1, 0), 15.0);
    EXPECT_EQ(bus.currentGear(), 1);
    EXPECT_EQ(bus.gearLabel(), "1");
    EXPECT_GT(bus.rpm(), bus.drivetrain.maxRpm - 100.0f) << "revving against the limiter";
    const float firstGearTop = bus.speed();
    EXPECT_LT(firstGearTop, 30.0f);

    bus.shiftUp();
    hold(bus, pedal(1, 0), 8.0);
    EXPECT_EQ(bus.gearLabel(), "2");
    EXPECT_GT(bus.speed(), firstGearTop + 10.0f);

    // From second gear, two steps down pass through first into neutral.
    bus.shiftDown();
    bus.shiftDown();
    EXPECT_EQ(bus.gearLabel(), "N");
    const float coasting = bus.speed();
    hold(bus, pedal(1, 0), 3.0);
    EXPECT_LT(bus.speed(), coasting) << "in neutral the throttle only revs the engine";

    // The bus is braked before reverse is selected, so that the later speed comes from the
    // throttle and not from the old forward roll.
    hold(bus, pedal(0, 1), 8.0);
    bus.shiftDown();
    EXPECT_EQ(bus.gearLabel(), "R");
    EXPECT_EQ(bus.direction(), -1);
    hold(bus, pedal(1, 0), 15.0);
    EXPECT_LT(bus.signedForwardSpeed(), -1.0f) << "the throttle drives it backwards";
    EXPECT_LT(bus.speed(), bus.reverseSpeedLimit + 0.5f);
    // With the check above, this keeps the speed in a band just under the limit, so a bus that
    // hardly moves backwards fails too.
    EXPECT_GT(bus.speed(), bus.reverseSpeedLimit - 3.0f);
}

TEST_F(GearboxTest, SemiAutomaticShiftsForwardGearsButTheDriverChoosesTheDirection) {
    // automaticGear without autoReverse makes the gearbox semi-automatic. Both together make it
    // automatic, and without automaticGear it is manual.
    settings().automaticGear = true;
    settings().autoReverse = false;
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    settle(bus);
    ASSERT_EQ(bus.gearboxMode(), GearboxMode::SemiAutomatic);
    hold(bus, pedal(1, 0), 15.0);
    EXPECT_GE(bus.currentGear(), 3);

    hold(bus, pedal(0, 1), 10.0);
    EXPECT_LT(bus.speed(), 0.5f);
    // Any forward gear will do, since the gearbox may shift down while braking; what matters is
    // that it does not reach neutral or reverse.
    EXPECT_GT(bus.currentGear(), 0) << "holding the brake at a standstill does not select reverse";

    // The argument is a direction and not a gear: 2 is reverse, 1 neutral and 0 forward, which
    // starts in first gear.
    bus.setDirectionGear(2);
    EXPECT_EQ(bus.gearLabel(), "R");
    hold(bus, pedal(1, 0), 6.0);
    EXPECT_LT(bus.signedForwardSpeed(), -2.0f);
    hold(bus, pedal(0, 1), 6.0);
    EXPECT_LT(bus.speed(), 0.5f) << "in reverse the brake pedal brakes";

    bus.setDirectionGear(1);
    EXPECT_EQ(bus.gearLabel(), "N");
    hold(bus, pedal(1, 0), 3.0);
    EXPECT_LT(bus.speed(), 0.5f);

    bus.setDirectionGear(0);
    EXPECT_EQ(bus.currentGear(), 1);
    hold(bus, pedal(1, 0), 3.0);
    EXPECT_GT(bus.signedForwardSpeed(), 2.0f);
}

TEST_F(GearboxTest, AutoReverseEngagesOnHeldBrakeAndTheThrottleGoesBackToForward) {
    settings().automaticGear = true;
    settings().autoReverse = true;
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    settle(bus);
    ASSERT_EQ(bus.gearboxMode(), GearboxMode::Automatic);

    // The bus is standing, so two seconds of held brake are enough to put it into reverse.
    hold(bus, pedal(0, 1), 2.0);
    EXPECT_EQ(bus.currentGear(), -1);
    EXPECT_EQ(bus.direction(), -1);
    hold(bus, pedal(0, 1), 20.0);
    EXPECT_LT(bus.signedForwardSpeed(), -1.0f) << "the brake pedal now drives it backwards";
    EXPECT_NEAR(bus.speed(), bus.reverseSpeedLimit, 2.5f) << "held at the reverse speed limit";
    // throttleInput() and brakeInput() are what the vehicle applies, not what the pedals ask. In
    // reverse the two pedals swap, so a full brake pedal shows up as throttle with no brake.
    EXPECT_GT(bus.throttleInput(), 0.0f);
    EXPECT_EQ(bus.brakeInput(), 0.0f);

    const double stopped = runUntil([&] { return bus.currentGear() == 1; }, 15.0, [&] { bus.inputs() = pedal(1, 0); });
    // Going straight to first gear would end the wait at once. More than half a second shows that
    // the backward roll was braked first.
    ASSERT_GT(stopped, 0.5) << "the throttle first brakes the backward roll";
    hold(bus, pedal(1, 0), 5.0);
    EXPECT_GT(bus.signedForwardSpeed(), 3.0f);
    EXPECT_EQ(bus.direction(), 1);
}

TEST_F(GearboxTest, AVehicleSetToSemiAutomaticIgnoresAutoReverse) {
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    // The flag belongs to this vehicle and outranks the settings shared by the engine, so a held
    // brake leaves it in first gear.
    bus.semiAutomaticGear = true;
    settle(bus);
    EXPECT_EQ(bus.gearboxMode(), GearboxMode::SemiAutomatic);
    hold(bus, pedal(0, 1), 3.0);
    EXPECT_EQ(bus.currentGear(), 1);
}

TEST_F(GearboxTest, WithoutControlInputsAreIgnoredAndTheVehicleBrakesGently) {
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    settle(bus);
    hold(bus, pedal(1, 0), 12.0);
    const float cruising = bus.speed();
    ASSERT_GT(cruising, 35.0f);
    bus.canControl = false;
    hold(bus, pedal(1, 0), 1.0);
    // The pedal is still fully down in inputs(); without control the vehicle applies its own
    // gentle brake instead.
    EXPECT_EQ(bus.throttleInput(), 0.0f);
    EXPECT_GT(bus.brakeInput(), 0.0f);
    const float afterOne = bus.speed();
    EXPECT_LT(afterOne, cruising);
    // With the check before it, the loss in the first second lies between 0 and 15 km/h.
    EXPECT_GT(afterOne, cruising - 15.0f) << "gently";
    hold(bus, pedal(1, 0), 15.0);
    EXPECT_LT(bus.speed(), 0.5f);
    bus.canControl = true;
    hold(bus, pedal(1, 0), 3.0);
    EXPECT_GT(bus.speed(), 5.0f);
}

// Runs the delayed start as a routine of its own object, so the routine keeps going when the
// vehicle is destroyed. Set vehicle before calling begin(), which uses it at once.
struct EngineProbe : Component {
    VehicleController* vehicle = nullptr;
    void begin() { startRoutine(vehicle->startEngineDelayed()); }
};

TEST_F(GearboxTest, TheEngineMustRunToDriveAndTheDelayedStartCranksForASecond) {
    Scene& s = groundScene();
    VehicleController& bus = spawn(s, busSpec());
    // settle() is left out on purpose: the other tests drive straight after it, so it leaves the
    // engine running, and here the engine has to be off.
    runSeconds(1.0);
    EXPECT_FALSE(bus.engineRunning());
    hold(bus, pedal(1, 0), 3.0);
    EXPECT_LT(bus.speed(), 0.5f);
    EXPECT_EQ(bus.rpm(), 0.0f);

    EngineProbe& starter = s.createObject("Starter").addComponent<EngineProbe>();
    starter.vehicle = &bus;
    starter.begin();
    EXPECT_TRUE(bus.engineStarting());
    // Still cranking at 0.8 seconds and running at 1.2, which brackets the delay of one second.
    runSeconds(0.8);
    EXPECT_FALSE(bus.engineRunning());
    runSeconds(0.4);
    EXPECT_TRUE(bus.engineRunning());
    EXPECT_FALSE(bus.engineStarting());
    hold(bus, pedal(1, 0), 3.0);
    EXPECT_GT(bus.speed(), 5.0f);

    bus.killEngine();
    EXPECT_FALSE(bus.engineRunning());
    starter.begin();
    runSeconds(0.5);
    bus.killEngine(); // turned off while cranking: it stays off
    runSeconds(1.0);
    EXPECT_FALSE(bus.engineRunning());
    EXPECT_FALSE(bus.engineStarting());

    starter.begin();
    // Destroyed in the middle of cranking. Neither bus nor starter.vehicle may be used after this.
    engine->destroy(bus.sceneObject());
    runSeconds(1.5); // the routine outlives the vehicle and does nothing
    SUCCEED();
}

// One bus and its wall: the damage switch, the speed it approaches at, and whether a dent is
// expected.
struct DamageCase {
    const char* name;
    bool useDamage;
    float impactKmh;
    bool dented;
};

TEST_F(GearboxTest, OnlyHardHitsDentAVehicleWhoseDamageIsSwitchedOn) {
    const std::vector<DamageCase> cases = {
        {"switched off", false, 30.0f, false},
        {"hard hit", true, 30.0f, true},
        {"bump", true, 6.0f, false},
    };
    Scene& s = groundScene();
    std::vector<VehicleController*> buses;
    float x = 0.0f;
    for (const DamageCase& c : cases) {
        VehicleController& bus = spawn(s, busSpec(), {x, 0.0f, 0.0f});
        bus.useDamage = c.useDamage;
        addBox(s, std::string("Wall") + c.name, {x, 2.0f, 40.0f}, Vec3(6.0f, 4.0f, 1.0f), 0.0f);
        bus.startEngine();
        buses.push_back(&bus);
        // Lanes 30 m apart keep the three buses and their 6 m wide walls from touching one
        // another.
        x += 30.0f;
    }
    runSeconds(1.0);
    // Each bus runs up to its speed, then rolls into its wall.
    for (int i = 0; i < 40 * 60; ++i) {
        for (size_t k = 0; k < cases.size(); ++k) {
            VehicleController& bus = *buses[k];
            // From z = 25 the bus rolls without inputs to the wall, whose near face is at z =
            // 39.5. The slowest, at 6 km/h or about 1.7 m/s, needs some 15 seconds to get there,
            // well within the 40.
            const bool close = bus.transform().position().z > 25.0f;
            bus.inputs() = close ? VehicleInputs{} : cruise(bus, cases[k].impactKmh, 0.0f);
        }
        runFrames(1);
    }
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        // Without this check, a bus that never arrived would pass as undented.
        EXPECT_GT(buses[k]->transform().position().z, 25.0f) << "it reached the wall";
        EXPECT_EQ(buses[k]->damage() > 0.0f, cases[k].dented);
    }
    buses[1]->repair();
    EXPECT_EQ(buses[1]->damage(), 0.0f);
}

TEST_F(GearboxTest, WheelsReportGroundContactAndTheirVisualsFollowAndSteer) {
    // An empty scene, because the usual ground would still carry the wheels beyond the end of the
    // deck.
    Scene& s = emptyScene();
    // One metre thick and centred at -0.5, so its top is at y = 0. The flat mesh 3 m below catches
    // the bus later.
    addBox(s, "Deck", {0.0f, -0.5f, 0.0f}, Vec3(20.0f, 1.0f, 30.0f), 0.0f); // ends at z = 15
    addFlatMesh(s, 500.0f).transform().setPosition({0.0f, -3.0f, 0.0f});
    VehicleController& bus = spawn(s, busSpec());
    settle(bus);
    ASSERT_EQ(bus.wheelCount(), 4);
    for (int i = 0; i < bus.wheelCount(); ++i) EXPECT_TRUE(bus.wheel(i).isGrounded()) << bus.wheel(i).name();
    ASSERT_NE(bus.frontRightWheel(), nullptr);
    EXPECT_EQ(bus.frontRightWheel()->name(), "Wheel_Front_R");
    EXPECT_EQ(bus.rearRightWheel()->name(), "Wheel_Rear_R");
    EXPECT_EQ(bus.frontRightWheel()->groundCollider(), s.find("Deck")->getComponent<Collider>());
    EXPECT_NE(bus.centerOfMassTransform(), nullptr);
    EXPECT_NEAR(bus.rigidBody()->centerOfMass.y, busSpec().centerOfMassHeight, 1e-4f) << "taken from the COM child";

    Transform* visual = bus.frontRightWheel()->visual();
    ASSERT_NE(visual, nullptr);
    // Kept as a copy, so that the rotation after driving can be compared with it.
    const Quat spinBefore = visual->localRotation();
    VehicleInputs in;
    in.throttle = 0.4f;
    in.steer = 1.0f;
    hold(bus, in, 1.0);
    EXPECT_NEAR(glm::length(visual->position() - bus.frontRightWheel()->position()), 0.0f, 1e-3f);
    EXPECT_GT(angleBetween(visual->localRotation(), spinBefore), 5.0f) << "it turned";
    EXPECT_GT(bus.frontRightWheel()->steerAngle(), 20.0f);
    // The bus steers right, so its right front wheel is on the inside of the turn.
    EXPECT_GT(bus.frontRightWheel()->steerAngle(), bus.findWheel("Wheel_Front_L")->steerAngle()) << "the inner wheel turns more";

    // Straight off the end of the deck: the front wheels drop into the air first.
    bus.sceneObject().transform().setPositionAndRotation({0.0f, 0.0f, 5.0f}, kIdentityRotation);
    // The bus was put back at z = 5, facing along z, so it drives towards the edge at z = 15.
    const double airborne = runUntil([&] { return !bus.frontRightWheel()->isGrounded(); }, 10.0,
                                     [&] { bus.inputs() = cruise(bus, 15.0f, 0.0f); });
    ASSERT_GT(airborne, 0.0);
    EXPECT_TRUE(bus.rearRightWheel()->isGrounded());
    // The wheel's z is the vehicle's position plus the wheel's mounting offset. Adding them
    // directly works because the bus faces along z without rotation.
    EXPECT_GT(bus.transform().position().z + bus.frontRightWheel()->setup().position.z, 15.0f);
}

} // namespace
} // namespace hh::test
