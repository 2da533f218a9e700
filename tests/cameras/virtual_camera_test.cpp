// Virtual cameras and the brain that puts the live one on the real Camera.
#include "fixtures/engine_fixture.h"
#include "platform/cameras/camera.h"
#include "platform/cameras/camera_brain.h"
#include "platform/cameras/camera_system.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/scene_object.h"

#include <string>

namespace hh::test {
namespace {

// Sets up a scene whose MainCamera carries both the Camera and the CameraBrain, then adds virtual
// cameras to it test by test. On each frame the brain picks the live virtual camera, works out its
// view from follow, look-at, orbit and noise, and writes position, rotation and lens to the
// Camera. Priorities, targets and lens values are plain fields that take effect on the next frame,
// so the tests set them, run a frame and read the Camera. With no live virtual camera, the Camera
// keeps what others wrote to it.
class VirtualCameraTest : public EngineTest {
protected:
    VirtualCameraTest() {
        // The system is added before the scene loads, so it is already there when the Camera and
        // the brain are created.
        engine->addSystem<CameraSystem>(*engine);
        scene = &loadScene(0, [](Scene& s) {
            SceneObject& main = s.createObject("MainCamera");
            main.addComponent<Camera>();
            main.addComponent<CameraBrain>();
        });
        SceneObject& main = *scene->find("MainCamera");
        camera = main.getComponent<Camera>();
        brain = main.getComponent<CameraBrain>();
    }

    VirtualCamera& vcam(const std::string& name, int priority, const Vec3& position) {
        SceneObject& o = scene->createObject(name);
        o.transform().setPosition(position);
        auto& v = o.addComponent<VirtualCamera>();
        v.priority = priority;
        return v;
    }
    Vec3 cameraPos() const { return camera->transform().position(); }

    Scene* scene = nullptr;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

void expectVec(const Vec3& got, const Vec3& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(VirtualCameraTest, TheLiveViewIsTheEnabledVirtualCameraOfHighestPriority) {
    VirtualCamera& start = vcam("start", 10, {0, 5, -10});
    VirtualCamera& dest = vcam("dest", 5, {50, 5, 50});
    VirtualCamera& crane = vcam("crane", 0, {20, 30, 0});
    runFrames(1);
    EXPECT_EQ(brain->liveCamera(), &start);
    EXPECT_TRUE(start.isLive());
    expectVec(cameraPos(), {0, 5, -10});

    crane.priority = 100; // the crane operation starts
    runFrames(1);
    EXPECT_EQ(brain->liveCamera(), &crane);
    EXPECT_FALSE(start.isLive());
    expectVec(cameraPos(), {20, 30, 0});

    // Back at 0 the crane is below start's 10 again, so the view returns without anything being
    // done to start.
    crane.priority = 0; // and completes
    runFrames(1);
    EXPECT_EQ(brain->liveCamera(), &start);

    // Of equal priorities the one enabled last wins; a camera on an inactive object never does.
    dest.priority = 10;
    // dest now ties with start at 10; switching it off and on makes it the one enabled last.
    dest.setEnabled(false);
    dest.setEnabled(true);
    runFrames(1);
    EXPECT_EQ(brain->liveCamera(), &dest);
    dest.sceneObject().setActive(false);
    runFrames(1);
    EXPECT_EQ(brain->liveCamera(), &start);
    EXPECT_EQ(engine->system<CameraSystem>().liveCamera(), &start);
}

TEST_F(VirtualCameraTest, WithNoVirtualCameraLiveTheCameraIsLeftToOtherControllers) {
    VirtualCamera& intro = vcam("intro", 10, {0, 5, -10});
    runFrames(1);
    intro.setEnabled(false);
    camera->transform().setPosition({3, 2, 1}); // the chase camera takes over
    camera->farClip = 700.0f;
    // Several frames, so that a brain still writing its old view or lens would overwrite the
    // values set above.
    runFrames(3);
    EXPECT_EQ(brain->liveCamera(), nullptr);
    expectVec(cameraPos(), {3, 2, 1});
    EXPECT_FLOAT_EQ(camera->farClip, 700.0f);

    engine->destroy(intro.sceneObject());
    runFrames(1);
    // With no rival even priority 1 goes live, and the brain takes the Camera back.
    vcam("outro", 1, {9, 9, 9});
    runFrames(1);
    expectVec(cameraPos(), {9, 9, 9});
}

TEST_F(VirtualCameraTest, LensSettingsReachTheCamera) {
    VirtualCamera& v = vcam("v", 10, {0, 0, 0});
    v.lens.farClip = 100.0f; // a low-end device cuts the view distance
    v.lens.fieldOfView = 40.0f;
    v.lens.nearClip = 0.5f;
    runFrames(1);
    EXPECT_FLOAT_EQ(camera->farClip, 100.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(camera->nearClip, 0.5f);
}

TEST_F(VirtualCameraTest, FollowKeepsItsOffsetAndLookAtKeepsTheTargetInView) {
    SceneObject& bus = scene->createObject("bus");
    VirtualCamera& chase = vcam("chase", 10, {0, 0, 0});
    chase.follow = bus.transform();
    chase.lookAt = bus.transform();
    chase.followOffset = {0, 3, -8};
    runFrames(1);
    // The bus is at the origin and unturned, so the offset is the camera's position itself.
    expectVec(cameraPos(), {0, 3, -8});

    // In target space the offset turns with the bus: after a right turn the camera is west of it.
    bus.transform().setPosition({10, 0, 10});
    bus.transform().setEulerAngles({0, 90, 0});
    runFrames(1);
    // A yaw of 90 degrees turns the offset (0, 3, -8) into (-8, 3, 0); added to the bus at (10, 0,
    // 10) this gives (2, 3, 10).
    expectVec(cameraPos(), {2, 3, 10});
    EXPECT_LT(angleBetween(camera->transform().forward(), Vec3{10, 0, 10} - cameraPos()), 0.05f);

    chase.followSpace = FollowSpace::World;
    runFrames(1);
    // In world space the offset ignores the bus's heading: (10, 0, 10) + (0, 3, -8).
    expectVec(cameraPos(), {10, 3, 2});

    // With damping the camera lags behind a jump and catches up.
    chase.damping = 0.3f;
    bus.transform().setPosition({30, 0, 10});
    runFrames(1);
    // The target moved 20 m along x; one frame covers less than 5 m of it, but more than nothing.
    EXPECT_LT(cameraPos().x, 15.0f);
    EXPECT_GT(cameraPos().x, 10.0f);
    // Ten times the damping time, enough for the remaining lag to fall within a centimetre.
    runSeconds(3);
    expectVec(cameraPos(), {30, 3, 2}, 0.01f);
    EXPECT_LT(angleBetween(camera->transform().forward(), Vec3{30, 0, 10} - cameraPos()), 0.05f);
}

TEST_F(VirtualCameraTest, ShowroomOrbitCirclesTheVehicleInViewAndFollowsTheDragging) {
    SceneObject& truck = scene->createObject("truck");
    truck.transform().setPosition({5, 0, 5});
    SceneObject& bus = scene->createObject("bus");
    bus.transform().setPosition({-20, 0, 0});
    VirtualCamera& showroom = vcam("showroom", 10, {0, 0, 0});
    showroom.follow = truck.transform();
    showroom.lookAt = truck.transform();
    // The orbit starts on the target's +Z side, 6 m out and 1.5 m up, and turns by 90 degrees a
    // second.
    showroom.orbit = {true, 0.0f, 6.0f, 1.5f, 90.0f};
    runFrames(1);
    // The frame already run counts towards the turn, so 1/60 s is taken off to make exactly one
    // second.
    runSeconds(1.0 - 1.0 / 60.0);
    // A quarter turn a second: from +Z of the truck round to +X.
    expectVec(cameraPos(), {11, 1.5f, 5}, 0.01f);
    EXPECT_LT(angleBetween(camera->transform().forward(), Vec3{5, 0, 5} - cameraPos()), 0.05f);

    // Turning is stopped first, so the drag alone moves the camera: 90 degrees on from +X is the
    // -Z side, z = 5 - 6 = -1.
    showroom.orbit.autoRotateSpeed = 0.0f;
    showroom.orbitBy(90.0f);
    runFrames(1);
    expectVec(cameraPos(), {5, 1.5f, -1}, 0.01f);

    // The next vehicle: both targets change and the orbit centres on it.
    showroom.follow = bus.transform();
    showroom.lookAt = bus.transform();
    runFrames(1);
    // The orbit keeps its angle when the target changes: still on the -Z side, now 6 m from the
    // bus.
    expectVec(cameraPos(), {-20, 1.5f, -6}, 0.01f);
}

TEST_F(VirtualCameraTest, NoiseStagesShakeTheViewOnlyWhileOn) {
    VirtualCamera& v = vcam("v", 10, {0, 2, 0});
    runFrames(1);
    // The undisturbed rotation, taken before noise is added, which later checks compare against.
    const Quat still = camera->transform().rotation();
    v.addNoise({Vec3(0.2f), Vec3(2.0f, 2.0f, 1.0f), 2.0f});
    EXPECT_TRUE(v.hasNoise());
    float maxAngle = 0.0f, maxOffset = 0.0f;
    // The shake may pass close to zero on a single frame, so the largest values over 120 frames
    // are kept.
    for (int i = 0; i < 120; ++i) {
        runFrames(1);
        maxAngle = std::max(maxAngle, angleBetween(camera->transform().rotation(), still));
        maxOffset = std::max(maxOffset, glm::length(cameraPos() - Vec3{0, 2, 0}));
    }
    EXPECT_GT(maxAngle, 0.5f);
    // The upper limits are the amplitudes combined over the three axes: the root of 4 + 4 + 1 is 3
    // for the angle, and 0.2 times the root of 3 is about 0.346 for the offset.
    EXPECT_LT(maxAngle, 3.1f);
    EXPECT_GT(maxOffset, 0.05f);
    EXPECT_LT(maxOffset, 0.35f);
    // The vehicle camera itself stays put; only the view shakes.
    expectVec(v.transform().position(), {0, 2, 0});

    // This silences the noise but keeps its stages, so switching it on again brings the shake back
    // without another addNoise(); removeNoise() drops them.
    v.noiseEnabled = false;
    runFrames(1);
    EXPECT_LT(angleBetween(camera->transform().rotation(), still), 1e-3f);
    v.noiseEnabled = true;
    runFrames(1);
    EXPECT_GT(angleBetween(camera->transform().rotation(), still), 1e-3f);
    v.removeNoise();
    runFrames(1);
    EXPECT_FALSE(v.hasNoise());
    EXPECT_LT(angleBetween(camera->transform().rotation(), still), 1e-3f);
    expectVec(cameraPos(), {0, 2, 0});
}

TEST_F(VirtualCameraTest, AShortBlendGlidesFromTheOldViewToTheNew) {
    brain->blendTime = 0.5f;
    VirtualCamera& a = vcam("a", 10, {0, 0, 0});
    a.lens.fieldOfView = 60.0f;
    VirtualCamera& b = vcam("b", 5, {10, 0, 0});
    b.lens.fieldOfView = 30.0f;
    runFrames(1);
    expectVec(cameraPos(), {0, 0, 0}); // the first live camera is cut to
    b.priority = 20;
    // Halfway through the 0.5 s blend; the wide bounds around x = 5 leave room for an eased curve.
    // The field of view blends along with the position.
    runSeconds(0.25);
    EXPECT_TRUE(brain->isBlending());
    EXPECT_GT(cameraPos().x, 2.0f);
    EXPECT_LT(cameraPos().x, 8.0f);
    EXPECT_GT(camera->fieldOfView, 30.0f);
    EXPECT_LT(camera->fieldOfView, 60.0f);
    // 0.55 s in all is past the blend time, so the view must sit exactly on b.
    runSeconds(0.3);
    EXPECT_FALSE(brain->isBlending());
    expectVec(cameraPos(), {10, 0, 0});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 30.0f);
}

} // namespace
} // namespace hh::test
