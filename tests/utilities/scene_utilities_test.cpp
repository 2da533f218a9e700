// The scene helpers: poses copied, objects pinned and following, props facing their targets, and the
// light bar's lights and rotors.
#include "fixtures/engine_fixture.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "utilities/fix_at_one_position.h"
#include "utilities/fixed_position.h"
#include "utilities/lightbar_demo.h"
#include "utilities/look_at.h"
#include "utilities/transform_util.h"

namespace hh::test {
namespace {

using UtilitiesTest = EngineTest;

// Yaw in degrees. Angles that differ by a full turn are the same heading, so differences between
// two yaws go through wrapDegrees before they are compared.
float yawOf(const Transform& t) { return t.eulerAngles().y; }

TEST_F(UtilitiesTest, PoseCopyBoundToEachFrameFollowsATargetThatMovedThatFrame) {
    SceneObject* target = nullptr;
    TransformUtil* copy = nullptr;
    loadScene(0, [&](Scene& s) {
        target = &s.createObject("Marker");
        copy = &s.createObject("Sign").addComponent<TransformUtil>();
    });
    for (int frame = 1; frame <= 5; ++frame) {
        const Vec3 p{frame * 3.0f, 1.0f, -frame * 2.0f};
        target->transform().setPositionAndRotation(p, eulerToQuat({0.0f, frame * 30.0f, 0.0f}));
        runFrames(1);
        // The copy is made after the frame and again for every new pose. In frame 5 the target
        // stands at (15, 1, -10) with a yaw of 150 degrees, and the sign must match both.
        copy->SetPositionAndRotation(target->transform());
        EXPECT_NEAR(glm::distance(copy->transform().position(), p), 0.0f, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(wrapDegrees(yawOf(copy->transform()) - frame * 30.0f), 0.0f, 1e-3f) << "frame " << frame;
    }
}

TEST_F(UtilitiesTest, APinnedChildKeepsItsOffsetWhileItsParentMoves) {
    SceneObject* parent = nullptr;
    SceneObject* sign = nullptr;
    loadScene(0, [&](Scene& s) {
        parent = &s.createObject("Truck");
        sign = &s.createObject("Sign", parent);
        sign->transform().setLocalPosition({0.0f, 3.0f, 1.0f});
        sign->addComponent<FixAtOnePosition>();
    });
    // The offset (0, 3, 1) has to be taken by the end of this frame, because the loop overwrites
    // the local position from then on.
    runFrames(1);
    for (int i = 1; i <= 4; ++i) {
        parent->transform().setPosition({i * 10.0f, 0.0f, 0.0f});
        sign->transform().setLocalPosition({5.0f, 0.0f, 0.0f}); // pushed about by something
        runFrames(1);
        // For i = 2 the parent is at (20, 0, 0), so the sign belongs at (20, 3, 1); the push alone
        // would have left it at (25, 0, 0).
        EXPECT_NEAR(glm::distance(sign->transform().position(), Vec3(i * 10.0f, 3.0f, 1.0f)), 0.0f, 1e-4f);
    }
}

TEST_F(UtilitiesTest, FollowerTakesThePositionButNotTheRotation) {
    SceneObject* lead = nullptr;
    SceneObject* arrow = nullptr;
    loadScene(0, [&](Scene& s) {
        lead = &s.createObject("Bus");
        arrow = &s.createObject("Arrow");
        arrow->addComponent<fixedPosition>().toFollowObject = lead;
    });
    // The lead gets a quarter turn as well as a position, so a follower that copied the whole pose
    // would show a yaw of 90 below.
    lead->transform().setPositionAndRotation({4.0f, 2.0f, 9.0f}, eulerToQuat({0.0f, 90.0f, 0.0f}));
    runFrames(1);
    EXPECT_NEAR(glm::distance(arrow->transform().position(), Vec3(4.0f, 2.0f, 9.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(yawOf(arrow->transform()), 0.0f, 1e-3f);
}

TEST_F(UtilitiesTest, ABillboardTurnsOnlyAboutTheVerticalTowardTheCamera) {
    SceneObject* cam = nullptr;
    SceneObject* board = nullptr;
    SceneObject* prop = nullptr;
    loadScene(0, [&](Scene& s) {
        cam = &s.createObject("Camera");
        board = &s.createObject("Billboard");
        board->addComponent<LookAtCameraBehaviour>().cameraLookAt = cam;
        prop = &s.createObject("Prop");
        prop->addComponent<SimpleLookAt>().lookAtTarget = &cam->transform();
    });
    // The camera high up to the right: the billboard faces right without leaning back; the prop
    // looks straight at it, up included.
    cam->transform().setPosition({20.0f, 20.0f, 0.0f});
    runFrames(1);
    // The direction to the camera is (20, 20, 0); dropping the height and normalising leaves (1,
    // 0, 0).
    EXPECT_NEAR(glm::distance(board->transform().forward(), Vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
    // The prop keeps the height, so it looks up at 45 degrees, along about (0.707, 0.707, 0).
    const Vec3 toCam = glm::normalize(Vec3(20.0f, 20.0f, 0.0f));
    EXPECT_NEAR(glm::distance(prop->transform().forward(), toCam), 0.0f, 1e-3f);
    // A camera moved in the frame is faced where it ended up.
    cam->transform().setPosition({0.0f, 50.0f, -30.0f});
    runFrames(1);
    // From (0, 50, -30) only the -30 along z is left once the height is dropped, however steep the
    // view.
    EXPECT_NEAR(glm::distance(board->transform().forward(), Vec3(0.0f, 0.0f, -1.0f)), 0.0f, 1e-3f);
}

class LightbarTest : public EngineTest {
protected:
    LightbarDemo* bar = nullptr;
    SceneObject* rotor = nullptr;
    // The same objects the bar holds as its lights, kept here so that tests can read their state
    // directly.
    std::vector<SceneObject*> lamps;
    // Builds a bar with one rotor and two lamps. The switch is set before any frame runs, so the
    // component starts with it. Call it once per test, as the lamps are added to the list without
    // clearing it.
    void build(bool on) {
        loadScene(0, [&](Scene& s) {
            SceneObject& root = s.createObject("LightBar");
            bar = &root.addComponent<LightbarDemo>();
            bar->Lightbar = on;
            rotor = &s.createObject("Rotor", &root);
            bar->rotor.emplace_back(&rotor->transform());
            for (const char* name : {"Red", "Blue"}) {
                lamps.push_back(&s.createObject(name, &root));
                bar->lights.emplace_back(lamps.back());
            }
        });
    }
    // True when every lamp's own active flag equals the argument, so allLit(false) means all are
    // out, not merely that some are. The flag is the lamp's own and says nothing about its parent.
    bool allLit(bool on) const {
        for (SceneObject* l : lamps) {
            if (l->activeSelf() != on) return false;
        }
        return true;
    }
};

TEST_F(LightbarTest, RotorsTurnNinetyDegreesASecondAndStandStillWhilePaused) {
    build(true);
    // Lets the component start before the first yaw is read.
    runFrames(1);
    const float before = yawOf(rotor->transform());
    runSeconds(0.5);
    // 90 degrees a second for half a second gives 45.
    EXPECT_NEAR(wrapDegrees(yawOf(rotor->transform()) - before), 45.0f, 0.5f);
    // With a time scale of zero, a rotor driven by unscaled time would still turn by 90 degrees in
    // the second that follows.
    engine->time().setTimeScale(0.0f);
    const float paused = yawOf(rotor->transform());
    runSeconds(1.0);
    EXPECT_NEAR(wrapDegrees(yawOf(rotor->transform()) - paused), 0.0f, 1e-3f);
    EXPECT_TRUE(allLit(true));
}

TEST_F(LightbarTest, SwitchingTheBarSwitchesEveryLightWithinOneFrame) {
    build(false);
    // The lamps are created active, so it takes the bar's first frame to put them out.
    runFrames(1);
    EXPECT_TRUE(allLit(false)) << "a bar that starts off puts its lights out";
    const float still = yawOf(rotor->transform());
    runSeconds(0.5);
    EXPECT_NEAR(wrapDegrees(yawOf(rotor->transform()) - still), 0.0f, 1e-3f) << "an unlit bar's rotors stand still";
    bar->Lightbar = true;
    // The switch is a plain field, so the test allows one frame for the bar to notice the change
    // and pass it on to the lamps.
    runFrames(1);
    EXPECT_TRUE(allLit(true));
    EXPECT_TRUE(bar->lightsOn());
    bar->Lightbar = false;
    runFrames(1);
    EXPECT_TRUE(allLit(false));
}

} // namespace
} // namespace hh::test
