// The registry of the player vehicle and camera, spawning from templates, and the chase camera's
// framing, following, occlusion and orbit reset.
#include "fixtures/vehicle_fixture.h"
#include "platform/cameras/camera.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_dashboard.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"

namespace hh::test {
namespace {

// A player vehicle enters the registry, either spawned from a template or registered directly, and
// the camera, panel and dashboard pick it up from there. SetUp creates those three but no vehicle,
// so each test brings its own. Camera placement is measured in the vehicle's frame, which keeps
// the expected numbers the same whichever way the vehicle faces. Following, occlusion and orbit
// reset work over time, so the tests let frames or seconds pass before they measure.
class RegistryCameraTest : public VehicleTest {
protected:
    void SetUp() override {
        // The registry finds this builder by its name when a test spawns the bus, so it has to be
        // added before that call.
        engine->templates().add("VehicleTemplates/bus", [](Scene& s) -> SceneObject& { return buildVehicle(s, busSpec()); });
        scene = &groundScene();
        SceneObject& camObj = scene->createObject("ChaseCamera");
        camObj.addComponent<Camera>();
        camera = &camObj.addComponent<VehicleCamera>();
        SceneObject& hud = scene->createObject("HUD");
        panel = &hud.addComponent<VehicleInputPanel>();
        dashboard = &hud.addComponent<VehicleDashboard>();
    }
    VehicleRegistry& registry() { return VehicleRegistry::of(*engine); }
    /// The camera's offset from the vehicle in the vehicle's frame.
    Vec3 cameraInVehicleFrame(const VehicleController& v) const {
        // A camera straight behind gives x near 0, y near the configured height and z near minus
        // the configured distance.
        return v.transform().inverseTransformPoint(camera->transform().position());
    }

    Scene* scene = nullptr;
    VehicleCamera* camera = nullptr;
    VehicleInputPanel* panel = nullptr;
    VehicleDashboard* dashboard = nullptr;
};

TEST_F(RegistryCameraTest, SpawningRegistersTheVehicleForCameraPanelAndDashboard) {
    EXPECT_EQ(registry().playerCamera(), camera) << "the chase camera registered itself";
    // The last two arguments are control and engine: true and false here, as the checks on
    // canControl and engineRunning confirm.
    VehicleController* bus = registry().spawnPlayerVehicle("VehicleTemplates/bus", {10.0f, 0.0f, 20.0f},
                                                           eulerToQuat({0.0f, 90.0f, 0.0f}), true, false);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(registry().playerVehicle(), bus);
    EXPECT_EQ(camera->target(), bus);
    EXPECT_TRUE(bus->canControl);
    EXPECT_FALSE(bus->engineRunning());
    EXPECT_NEAR(bus->transform().position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(bus->transform().eulerAngles().y, 90.0f, 1e-2f);

    // The bus was spawned with its engine off, so it has to be started before W can move it.
    bus->startEngine();
    engine->input().setKey("W", true);
    runSeconds(4.0);
    EXPECT_EQ(panel->servedVehicle(), bus);
    // Yaw 90 turns the bus from +Z to +X, so driving forward raises x from its start at 10.
    EXPECT_GT(bus->transform().position().x, 15.0f) << "W drove it forward, along +X";
    EXPECT_EQ(dashboard->gearLabel(), bus->gearLabel());
    EXPECT_NEAR(dashboard->speed(), bus->speed(), 3.0f);

    // W is still held at this point, so the throttle of 0 checked below comes from the panel
    // letting go of the bus, not from a released key.
    registry().deregisterPlayerVehicle();
    runFrames(1);
    EXPECT_EQ(registry().playerVehicle(), nullptr);
    EXPECT_EQ(panel->servedVehicle(), nullptr);
    EXPECT_EQ(bus->inputs().throttle, 0.0f) << "released with no pedal held";
    EXPECT_EQ(camera->target(), nullptr);
    EXPECT_TRUE(dashboard->gearLabel().empty());
}

TEST_F(RegistryCameraTest, RegisteringSetsControlAndEngineAndUnknownTemplatesAreReported) {
    VehicleController& bus = spawn(*scene, busSpec());
    // Control off and engine on is the reverse of the spawn test, so between them both flags are
    // seen in both states.
    registry().registerPlayerVehicle(bus, false, true);
    EXPECT_FALSE(bus.canControl);
    EXPECT_TRUE(bus.engineRunning());
    EXPECT_EQ(camera->target(), &bus);
    // A failed spawn returns null and logs the template's name, and it must leave the vehicle
    // registered before it in place.
    EXPECT_EQ(registry().spawnPlayerVehicle("VehicleTemplates/nothing", Vec3(0.0f), kIdentityRotation, true, true), nullptr);
    EXPECT_TRUE(log.contains("VehicleTemplates/nothing"));
    EXPECT_EQ(registry().playerVehicle(), &bus);
}

TEST_F(RegistryCameraTest, TheChaseCameraSitsBehindAndAboveAndSwingsRoundAfterATurn) {
    VehicleController& bus = spawn(*scene, busSpec());
    registry().registerPlayerVehicle(bus, true, false);
    runSeconds(1.0);
    Vec3 local = cameraInVehicleFrame(bus);
    EXPECT_NEAR(local.z, -camera->config.distance, 0.5f);
    EXPECT_NEAR(local.y, camera->config.height, 0.5f);
    EXPECT_NEAR(local.x, 0.0f, 0.1f);
    EXPECT_GT(glm::dot(camera->transform().forward(), bus.transform().forward()), 0.9f) << "looking the way the bus faces";

    // The bus turns on the spot while the camera stays where it was. What was the configured
    // distance behind is now about that far to the side, which shows up as a large x.
    bus.transform().setRotation(eulerToQuat({0.0f, 90.0f, 0.0f}));
    runFrames(2);
    EXPECT_GT(std::abs(cameraInVehicleFrame(bus).x), 3.0f) << "still lagging behind the turn";
    runSeconds(3.0);
    local = cameraInVehicleFrame(bus);
    EXPECT_NEAR(local.x, 0.0f, 0.3f);
    // Only the near side is bounded: with a distance of 10, any z below -9.5 would pass.
    EXPECT_LT(local.z, -camera->config.distance + 0.5f);

    VehicleCameraConfig rig;
    rig.distance = 20.0f;
    rig.height = 7.0f;
    rig.fieldOfView = 70.0f;
    camera->applyConfig(rig);
    runSeconds(0.5);
    EXPECT_NEAR(cameraInVehicleFrame(bus).z, -20.0f, 0.5f);
    // The field of view is part of the rig but takes effect on the Camera component beside the
    // chase camera, so applying the rig has to pass it on.
    EXPECT_EQ(camera->getComponent<Camera>()->fieldOfView, 70.0f);
}

TEST_F(RegistryCameraTest, OcclusionMovesTheCameraInFrontOfAWallUnlessSwitchedOff) {
    VehicleController& bus = spawn(*scene, busSpec());
    registry().registerPlayerVehicle(bus, true, false);
    addBox(*scene, "Wall", {0.0f, 3.0f, -9.0f}, Vec3(10.0f, 6.0f, 0.5f), 0.0f);
    runSeconds(0.5);
    const float shielded = cameraInVehicleFrame(bus).z;
    EXPECT_GT(shielded, -9.0f) << "the camera stands between the wall and the bus";
    // The lower bound rules out a camera still at or behind the wall; this upper bound rules out
    // one pulled right up to the bus.
    EXPECT_LT(shielded, -6.0f);

    // The wall stays standing, so the return to the full distance shows that occlusion alone had
    // moved the camera.
    camera->useOcclusion = false;
    runSeconds(0.5);
    EXPECT_NEAR(cameraInVehicleFrame(bus).z, -camera->config.distance, 0.5f);
}

TEST_F(RegistryCameraTest, AnOrbitedViewSwingsBackBehindUnlessOrbitResetIsOff) {
    VehicleController& bus = spawn(*scene, busSpec());
    registry().registerPlayerVehicle(bus, true, false);
    runSeconds(0.5);
    camera->orbit(90.0f);
    runSeconds(1.0);
    // The sideways offset is roughly the distance times the sine of the orbit angle. Above 0.8 of
    // the distance means the view is still at least about 53 degrees round after one second.
    EXPECT_GT(std::abs(cameraInVehicleFrame(bus).x), camera->config.distance * 0.8f) << "beside the bus";
    runSeconds(3.0);
    EXPECT_NEAR(camera->orbitYaw(), 0.0f, 1e-3f);
    EXPECT_NEAR(cameraInVehicleFrame(bus).x, 0.0f, 0.3f);

    camera->useOrbitReset = false;
    camera->orbit(-90.0f);
    // Five seconds is longer than the four in which the view swung back above, so a reset that
    // still ran would show.
    runSeconds(5.0);
    EXPECT_NEAR(camera->orbitYaw(), -90.0f, 1e-3f);
}

} // namespace
} // namespace hh::test
