// The pick-and-drop machines: the forklift's forks and loads, the crane's controls, loads and reset,
// the operation switching its panel, camera and objects, and the guide line.
#include "events/game_event.h"
#include "fixtures/physics_fixture.h"
#include "missions/forklift_controller.h"
#include "missions/line_renderer_arrow.h"
#include "missions/mission_layers.h"
#include "missions/static_crane_controller.h"
#include "platform/cameras/camera_system.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/assets.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/canvas.h"

namespace hh::test {
namespace {

// Tests a forklift, a crane and a guide line, mostly by calling the trigger handlers directly so
// that each rule can be checked without driving. A load is taken by a claw that carries the right
// tag, hangs under it as a child, and is handed over to a marker; the claw gets its tag back 1 s
// later. The controls move parts while the operation is running and a button is held, so tests
// start the operation first and then hold a control for a number of frames. One crane test goes
// through the whole job with real physics.
float distance(const Vec3& a, const Vec3& b) { return glm::distance(a, b); }
// inverse(a) * b is the turn that leads from a to b, and its angle is the whole difference about
// whatever axis. Two poses that differ by a quarter turn about y give 90.
float angleBetween(const Quat& a, const Quat& b) { return glm::degrees(glm::angle(glm::inverse(a) * b)); }

/// A forklift with its forks (the claw), two loads and two destination markers.
class ForkliftTest : public PhysicsTest {
protected:
    // The pointers are filled by SetUp and belong to the loaded scene; the test deletes none of
    // them.
    SceneObject* lift = nullptr;
    ForkliftController* controller = nullptr;
    SceneObject* forks = nullptr;
    BoxCollider* forksCollider = nullptr;
    ForkliftPickup* loads[2] = {};
    SceneObject* markers[2] = {};
    BoxCollider* markerColliders[2] = {};
    SceneObject* panelObject = nullptr;
    SceneObject* openOnStart = nullptr;
    SceneObject* closeOnStart = nullptr;
    // One counter for each callback list of the controller, so a test can tell a single call from
    // a repeated one.
    int reachedTop = 0, reachedBottom = 0, started = 0, completed = 0, picked = 0, dropped = 0;

    void SetUp() override {
        loadScene(1, [&](Scene& s) {
            lift = &s.createObject("Forklift");
            lift->transform().setPosition({0.0f, 0.0f, 0.0f});
            controller = &lift->addComponent<ForkliftController>();
            forks = &s.createObject("Forks", lift);
            // The tag marks the forks as ready to take a load. It is removed at a pickup and given
            // back after a drop, and the tests follow it.
            forks->tag = ForkliftController::kForksTag;
            forks->transform().setLocalPosition({0.0f, 0.2f, 1.5f});
            forksCollider = &forks->addComponent<BoxCollider>(Vec3(1.0f, 0.1f, 1.2f));
            controller->forks = &forks->transform();
            // This is a step per frame and not per second, so the fork tests count frames. From a
            // height of 0.2, two frames of lifting give 0.3.
            controller->operationSpeed = 0.05f;
            controller->forkLowerLimit = 0.12f;
            controller->forkUpperLimit = 0.98f;
            panelObject = &s.createObject("ForkPanel");
            controller->controllerCanvas = &panelObject->addComponent<Canvas>();
            controller->controllerCanvas->setEnabled(false);
            openOnStart = &s.createObject("ForkCamera");
            // One object starts hidden and the other visible, so that both halves of the switch at
            // start and at the end can be seen.
            openOnStart->setActive(false);
            closeOnStart = &s.createObject("TruckProps");
            controller->toOpen = {openOnStart};
            controller->toClose = {closeOnStart};
            controller->onLoadedReachTop.add([this] { ++reachedTop; });
            controller->onLoadedReachBottom.add([this] { ++reachedBottom; });
            controller->onStartOperation.add([this] { ++started; });
            controller->onCompleteOperation.add([this] { ++completed; });
            controller->onPickupObject.add([this] { ++picked; });
            controller->onDropObject.add([this] { ++dropped; });
            for (int i = 0; i < 2; ++i) {
                SceneObject& load = s.createObject("Pallet" + std::to_string(i));
                // The loads lie at x = 10 and x = 20, away from the forks, so no pickup happens
                // until a test calls enter.
                load.transform().setPosition({10.0f * static_cast<float>(i + 1), 0.0f, 0.0f});
                load.addComponent<BoxCollider>(Vec3(1.2f, 1.2f, 1.2f)).isTrigger = true;
                loads[i] = &load.addComponent<ForkliftPickup>();
                // Position and turn are relative to the forks, so a carried load keeps them
                // wherever the forklift goes.
                loads[i]->offsetPickup = {0.0f, 0.1f, 0.2f};
                loads[i]->rotationPickup = {0.0f, 90.0f, 0.0f};
                SceneObject& m = s.createObject("Marker" + std::to_string(i));
                m.tag = "forkLiftDestination";
                // The 35 degree yaw makes the marker's pose differ from the world's axes; a load
                // that kept its own rotation would fail the drop test.
                m.transform().setPositionAndRotation({-20.0f, 0.0f, 8.0f * static_cast<float>(i)}, eulerToQuat({0.0f, 35.0f, 0.0f}));
                m.addComponent<MeshRenderer>();
                markerColliders[i] = &m.addComponent<BoxCollider>(Vec3(2.0f, 0.1f, 2.0f));
                markers[i] = &m;
            }
        });
        runFrames(1);
    }

    /// A collider entering a load's trigger, as the physics step reports it.
    void enter(ForkliftPickup& load, Collider& c) { load.onTriggerEnter(c); }
    // Button 0 raises and 1 lowers. The button is released before returning, so a call gives at
    // most the stated number of steps.
    void hold(int button, int frames) {
        controller->startOperation(button);
        runFrames(frames);
        controller->stopOperation();
    }
};

TEST_F(ForkliftTest, ALoadAttachesOnceToTheForksThatEnterIt) {
    enter(*loads[0], *forksCollider);
    EXPECT_TRUE(controller->isLoaded);
    EXPECT_EQ(loads[0]->transform().parent(), &forks->transform());
    EXPECT_NEAR(distance(loads[0]->transform().localPosition(), {0.0f, 0.1f, 0.2f}), 0.0f, 1e-5f);
    EXPECT_NEAR(loads[0]->transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(forks->tag, "Untagged");
    EXPECT_EQ(loads[0]->controller.get(), controller);
    // The forks leave and come back: nothing happens a second time.
    enter(*loads[0], *forksCollider);
    EXPECT_EQ(picked, 1);
}

TEST_F(ForkliftTest, LoadedForksTakeNoSecondLoadUntilOneSecondAfterTheDrop) {
    enter(*loads[0], *forksCollider);
    // Tagged again by hand, the forks are still loaded: the second load stays where it lies.
    forks->tag = ForkliftController::kForksTag;
    // The tag fits again, so the refusal comes from the loaded state alone. The load's one-time
    // flag must stay unset, or it could not be picked up later.
    enter(*loads[1], *forksCollider);
    EXPECT_FALSE(loads[1]->oneTimePickup);
    EXPECT_EQ(loads[1]->transform().parent(), nullptr);
    // Puts back the state that the pickup had left, so that the tag seen after the drop can only
    // come from the delayed return.
    forks->tag = "Untagged";

    enter(*loads[0], *markerColliders[0]);
    EXPECT_FALSE(controller->isLoaded);
    EXPECT_EQ(dropped, 1);
    runSeconds(0.9);
    enter(*loads[1], *forksCollider);
    EXPECT_FALSE(loads[1]->oneTimePickup) << "the forks have no tag until 1 s after the drop";
    // 0.9 + 0.2 = 1.1 s after the drop, just past the second that the forks need before they are
    // tagged again.
    runSeconds(0.2);
    EXPECT_EQ(forks->tag, ForkliftController::kForksTag);
    enter(*loads[1], *forksCollider);
    EXPECT_TRUE(loads[1]->oneTimePickup);
    EXPECT_EQ(loads[1]->transform().parent(), &forks->transform());
}

TEST_F(ForkliftTest, ADroppedLoadSitsInTheMarkersPoseAndTheMarkerTakesNoOther) {
    // Moving the forklift away from the origin shows that the final pose is taken from the marker
    // and not from the forks.
    lift->transform().setPosition({3.0f, 0.4f, -2.0f}); // wherever the forklift stands
    enter(*loads[0], *forksCollider);
    enter(*loads[0], *markerColliders[0]);
    EXPECT_EQ(loads[0]->transform().parent(), &markers[0]->transform());
    EXPECT_NEAR(distance(loads[0]->transform().position(), markers[0]->transform().position()), 0.0f, 1e-4f);
    EXPECT_NEAR(angleBetween(loads[0]->transform().rotation(), markers[0]->transform().rotation()), 0.0f, 0.05f);
    EXPECT_EQ(markers[0]->tag, "Untagged");
    EXPECT_FALSE(markers[0]->getComponent<MeshRenderer>()->enabled());
    // The forks pick up the second load and bring it to the used marker: it stays on the forks.
    runSeconds(1.1);
    enter(*loads[1], *forksCollider);
    // The first drop removed this marker's tag, so it is no longer a destination and the load
    // stays on the forks.
    enter(*loads[1], *markerColliders[0]);
    EXPECT_EQ(loads[1]->transform().parent(), &forks->transform());
    EXPECT_TRUE(controller->isLoaded);
    enter(*loads[1], *markerColliders[1]);
    EXPECT_EQ(loads[1]->transform().parent(), &markers[1]->transform());
    EXPECT_EQ(dropped, 2);
}

TEST_F(ForkliftTest, ALoadThatTouchesAMarkerWhileNotCarriedStaysWhereItIs) {
    const Vec3 lying = loads[0]->transform().position();
    enter(*loads[0], *markerColliders[0]);
    EXPECT_EQ(loads[0]->transform().parent(), nullptr);
    EXPECT_NEAR(distance(loads[0]->transform().position(), lying), 0.0f, 1e-5f);
    // A contact that is refused must leave the marker usable for a real delivery later.
    EXPECT_EQ(markers[0]->tag, "forkLiftDestination");
    EXPECT_EQ(dropped, 0);
}

TEST_F(ForkliftTest, TheForksNeverMoveWhileTheOperationIsNotRunning) {
    hold(0, 10);
    EXPECT_FLOAT_EQ(forks->transform().localPosition().y, 0.2f);
    controller->Inititate();
    controller->CompleteTask();
    // Tried twice, before the start and after the end of the operation, because both states have
    // to block the buttons.
    hold(0, 10);
    EXPECT_FLOAT_EQ(forks->transform().localPosition().y, 0.2f);
}

TEST_F(ForkliftTest, AHeldLiftButtonMovesNothingWhileTheGameIsPaused) {
    controller->Inititate();
    engine->time().setTimeScale(0.0f);
    hold(0, 20);
    EXPECT_FLOAT_EQ(forks->transform().localPosition().y, 0.2f);
    engine->time().setTimeScale(1.0f);
    // Two frames at 0.05 lift the forks from 0.2 to 0.3. The 20 paused frames have therefore not
    // been saved up and added.
    hold(0, 2);
    EXPECT_NEAR(forks->transform().localPosition().y, 0.3f, 1e-4f);
}

TEST_F(ForkliftTest, TheForksStopAtTheFirstStepThatPassesALimit) {
    controller->Inititate();
    struct Case {
        int button;
        int frames;
        float expected;
    };
    // 0.05 a frame from 0.2, limits 0.12 and 0.98: the step to 1.0 passes the top, the step to 0.1 the bottom.
    const Case cases[] = {{0, 5, 0.45f}, {0, 60, 1.0f}, {1, 4, 0.8f}, {1, 60, 0.1f}};
    // The cases build on one another, each starting where the last one stopped: 0.2 + 5 x 0.05 =
    // 0.45, then up to 1.0, down four steps to 0.8, and on to 0.1. Changing their order changes
    // the expected heights.
    for (const Case& c : cases) {
        hold(c.button, c.frames);
        EXPECT_NEAR(forks->transform().localPosition().y, c.expected, 1e-3f) << "button " << c.button << ", " << c.frames << " frames";
    }
    EXPECT_EQ(reachedTop + reachedBottom, 0) << "unloaded forks run neither callback list";
}

TEST_F(ForkliftTest, RaisingLoadedForksAtTheTopRunsTheTopCallbacksOnce) {
    controller->Inititate();
    enter(*loads[0], *forksCollider);
    // The top is passed at step 16, since 0.2 + 16 x 0.05 = 1.0. The other 14 frames still hold
    // the button and must not run the callbacks again.
    hold(0, 30);
    EXPECT_EQ(reachedTop, 1);
    hold(0, 5);
    EXPECT_EQ(reachedTop, 1);
    // From 1.0 the forks need 18 steps to reach 0.1, so 40 frames also leave the button held at
    // the bottom.
    hold(1, 40);
    EXPECT_EQ(reachedBottom, 1);
    hold(1, 5);
    EXPECT_EQ(reachedBottom, 1);
}

TEST_F(ForkliftTest, TheOperationSwitchesItsPanelAndObjectsOnAtStartAndOffAtTheEndOnce) {
    controller->toPickup = &loads[0]->sceneObject();
    EXPECT_FALSE(controller->controllerCanvas->enabled());
    controller->Inititate();
    // The second start, like the second CompleteTask below, must change nothing; the counters
    // would show 2 otherwise.
    controller->Inititate();
    EXPECT_TRUE(controller->isInitiated);
    EXPECT_TRUE(controller->controllerCanvas->enabled());
    EXPECT_TRUE(openOnStart->activeSelf());
    EXPECT_FALSE(closeOnStart->activeSelf());
    EXPECT_EQ(started, 1);
    controller->CompleteTask();
    controller->CompleteTask();
    EXPECT_FALSE(controller->isInitiated);
    EXPECT_FALSE(controller->controllerCanvas->enabled());
    EXPECT_FALSE(openOnStart->activeSelf());
    EXPECT_TRUE(closeOnStart->activeSelf());
    EXPECT_EQ(completed, 1);
}

/// A crane on a base: jib, trolley, rope, hook; a load on the ground and a marker pad.
class CraneTest : public PhysicsTest {
protected:
    // These pointers are filled by SetUp and belong to the scene, except doneEvent, which is held
    // by the engine's assets.
    staticCraneController* crane = nullptr;
    SceneObject* jib = nullptr;
    SceneObject* trolley = nullptr;
    SceneObject* rope = nullptr;
    SceneObject* hook = nullptr;
    SceneObject* secondHook = nullptr;
    CranePickable* loads[2] = {};
    SceneObject* pad = nullptr;
    SceneObject* markerObj = nullptr;
    VirtualCamera* camera = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* openOnStart = nullptr;
    SceneObject* closeOnStart = nullptr;
    GameEvent* doneEvent = nullptr;
    int pickups = 0, drops = 0;

    // googletest runs the constructor before SetUp, so the camera system is there before the scene
    // creates its virtual camera.
    CraneTest() { engine->addSystem<CameraSystem>(*engine); }

    void SetUp() override {
        // The layers are set up before the scene is loaded, so the hook, loads and marker find
        // them ready.
        setUpMissionLayers(world);
        // Assets are fetched by name, so the event raised by the test is the same object that the
        // crane listens to.
        doneEvent = &engine->assets().get<GameEvent>("craneDone");
        loadScene(1, [&](Scene& s) {
            SceneObject& base = s.createObject("Crane");
            jib = &s.createObject("Jib", &base);
            jib->transform().setLocalPosition({0.0f, 20.0f, 0.0f});
            jib->transform().setLocalEulerAngles({-90.0f, 0.0f, 0.0f}); // its z axis up
            SceneObject& arm = s.createObject("Arm", jib);
            // Undoes the jib's -90 degree pitch. The trolley's z axis is level again, and its
            // local z is its distance out from the mast.
            arm.transform().setLocalEulerAngles({90.0f, 0.0f, 0.0f});
            trolley = &s.createObject("Trolley", &arm);
            trolley->transform().setLocalPosition({0.0f, 0.0f, 6.0f});
            rope = &s.createObject("Rope", trolley);
            // The y scale is the rope's length: 3 at the start, and the limits 2 to 18 apply to
            // this value.
            rope->transform().setLocalScale({1.0f, 3.0f, 1.0f});
            hook = &s.createObject("Hook", trolley);
            hook->tag = "craneHook";
            hook->setLayer(kClawLayer);
            // Kinematic, because the crane places the hook itself; gravity would otherwise pull it
            // off the rope's end.
            hook->addComponent<RigidBody>(100.0f).setKinematic(true);
            hook->addComponent<BoxCollider>(Vec3(0.6f, 0.4f, 0.6f));
            secondHook = &s.createObject("SpareHook");
            secondHook->tag = "craneHook";
            secondHook->addComponent<RigidBody>(100.0f).setKinematic(true);
            secondHook->addComponent<BoxCollider>(Vec3(0.6f, 0.4f, 0.6f));
            // Far from everything else, so this hook meets a load only when a test passes its
            // collider by hand.
            secondHook->transform().setPosition({50.0f, 30.0f, 0.0f});
            crane = &base.addComponent<staticCraneController>();
            crane->listener.Event = doneEvent;
            crane->rotationBody = &jib->transform();
            crane->slidingBody = &trolley->transform();
            crane->rope = &rope->transform();
            crane->ropeEnd = &hook->transform();
            // The hook hangs this far below the rope's end: with a rope of 3 its local y is -3 -
            // 0.3 = -3.3.
            crane->hookGap = 0.3f;
            // Unlike the forks, the crane's parts move by units per second. At 60 frames a second
            // this is half a degree of turn per frame.
            crane->rotationSpeed = 30.0f;
            crane->slidingSpeed = 2.0f;
            crane->ropeMovementSpeed = 3.0f;
            crane->slidingBodyNearLimit = 4.0f;
            crane->slidingBodyFarLimit = 20.0f;
            crane->ropeUpLimit = 2.0f;
            crane->ropeDownLimit = 18.0f;
            crane->onStartOperation = &engine->assets().get<GameEvent>("craneStarted");
            SceneObject& camObj = s.createObject("CraneCamera");
            camera = &camObj.addComponent<VirtualCamera>();
            camera->priority = 0;
            crane->toUseCamera = camera;
            panel = &s.createObject("CranePanel");
            crane->CraneCanvas = &panel->addComponent<Canvas>();
            crane->CraneCanvas->setEnabled(false);
            openOnStart = &s.createObject("CraneLamps");
            openOnStart->setActive(false);
            crane->toOpen = openOnStart;
            closeOnStart = &s.createObject("DrivingControls");
            crane->toClose = {closeOnStart};
            for (int i = 0; i < 2; ++i) {
                SceneObject& load = s.createObject("Container" + std::to_string(i));
                load.setLayer(kLoadLayer);
                // Load 0 is at z = 6, exactly under the trolley's starting place, and load 1 at z
                // = 10. A box 2 m high centred at y = 1 stands on y = 0.
                load.transform().setPosition({0.0f, 1.0f, 6.0f + 4.0f * static_cast<float>(i)});
                load.addComponent<BoxCollider>(Vec3(1.4f, 2.0f, 1.4f)).isTrigger = true;
                loads[i] = &load.addComponent<CranePickable>();
                loads[i]->onPickup = &engine->assets().get<GameEvent>("cranePickup");
                loads[i]->onDrop = &engine->assets().get<GameEvent>("craneDrop");
                loads[i]->pickedUp.add([this] { ++pickups; });
                loads[i]->placed.add([this] { ++drops; });
            }
            pad = &s.createObject("Pad");
            // The pad lies 10 m behind the crane and is turned by 60 degrees, so position and
            // rotation of a placed load can both be checked.
            pad->transform().setPositionAndRotation({0.0f, 0.0f, -10.0f}, eulerToQuat({0.0f, 60.0f, 0.0f}));
            // The marker is a child because a placed load goes under the marker's parent, while
            // the marker itself is switched off.
            markerObj = &s.createObject("Marker", pad);
            markerObj->tag = "craneDestination";
            markerObj->setLayer(kMarkerLayer);
            markerObj->transform().setLocalPosition({0.0f, 0.8f, 0.0f});
            markerObj->addComponent<BoxCollider>(Vec3(3.0f, 1.6f, 3.0f));
            // The offset of 1 m is half the load's height, which brings its underside level with
            // the pad. Load 1 is not given a placement here.
            loads[0]->OffsetPlacement = {0.0f, 1.0f, 0.0f};
            loads[0]->RotationPlacement = {0.0f, 0.0f, 0.0f};
        });
        runFrames(1);
    }

    // One second is 60 frames. The control is released before returning, so the next call begins
    // from rest.
    void hold(int control, int frames) {
        crane->startOperation(control);
        runFrames(frames);
        crane->stopOperation();
    }
    float jibYaw() const { return jib->transform().eulerAngles().y; }
    Collider& hookCollider() const { return *hook->getComponent<Collider>(); }
};

TEST_F(CraneTest, EachControlMovesItsPartByItsSpeedAndStopsAtItsLimit) {
    crane->Inititate();
    struct Case {
        int control;
        float seconds;
        float trolleyZ, ropeScale; // expected after the hold
    };
    // Frames of 1/60 s; limits 4..20 for the trolley, 2..18 for the rope.
    const Case cases[] = {
        {staticCraneController::TrolleyOut, 1.0f, 8.0f, 3.0f},
        {staticCraneController::TrolleyOut, 10.0f, 20.0f, 3.0f},
        {staticCraneController::TrolleyIn, 2.0f, 16.0f, 3.0f},
        {staticCraneController::TrolleyIn, 10.0f, 4.0f, 3.0f},
        {staticCraneController::RopeDown, 1.0f, 4.0f, 6.0f},
        {staticCraneController::RopeDown, 10.0f, 4.0f, 18.0f},
        {staticCraneController::RopeUp, 2.0f, 4.0f, 12.0f},
        {staticCraneController::RopeUp, 10.0f, 4.0f, 2.0f},
    };
    // Each case goes on from the last: the trolley runs 6, 8, 20, 16, 4 and then the rope 3, 6,
    // 18, 12, 2. The 10 s holds are longer than the way to the limit, so the limit is what stops
    // them.
    for (const Case& c : cases) {
        hold(c.control, static_cast<int>(c.seconds * 60.0f));
        // A part stops at the first frame that passes its limit: within one frame's travel of it.
        EXPECT_NEAR(trolley->transform().localPosition().z, c.trolleyZ, 2.0f / 60.0f + 1e-3f) << "control " << c.control;
        EXPECT_NEAR(rope->transform().localScale().y, c.ropeScale, 3.0f / 60.0f + 1e-3f) << "control " << c.control;
    }
    // The hook hangs at the rope's end.
    EXPECT_NEAR(hook->transform().localPosition().y, -rope->transform().localScale().y - 0.3f, 1e-4f);
}

TEST_F(CraneTest, TheJibTurnsWithoutLimitAboutTheVerticalRightWithPositiveDegreesAndLeft) {
    crane->Inititate();
    hold(staticCraneController::TurnRight, 60);
    EXPECT_NEAR(wrapDegrees(jibYaw() - 30.0f), 0.0f, 0.1f);
    // 180 frames at half a degree turn the jib back by 90, from 30 to -60. wrapDegrees is needed
    // because -60 may be read as 300.
    hold(staticCraneController::TurnLeft, 180);
    EXPECT_NEAR(wrapDegrees(jibYaw() + 60.0f), 0.0f, 0.1f);
    // The turn must leave the jib's place alone and change its heading only.
    EXPECT_NEAR(distance(jib->transform().position(), {0.0f, 20.0f, 0.0f}), 0.0f, 1e-4f);
    EXPECT_EQ(crane->pressed(), staticCraneController::Released);
}

TEST_F(CraneTest, NothingMovesBeforeTheOperationStarts) {
    const float z = trolley->transform().localPosition().z;
    hold(staticCraneController::TrolleyOut, 30);
    hold(staticCraneController::TurnLeft, 30);
    EXPECT_FLOAT_EQ(trolley->transform().localPosition().z, z);
    EXPECT_NEAR(wrapDegrees(jibYaw()), 0.0f, 1e-3f);
}

TEST_F(CraneTest, AResetFromAnyPositionEndsWithTheTrolleyInAndTheRopeUp) {
    struct Case {
        float trolleyZ, ropeScale;
    };
    // The starts cover both parts far out, one of them home, both already past their limits at 3
    // and 1, and values between.
    const Case cases[] = {{20.0f, 18.0f}, {4.0f, 18.0f}, {20.0f, 2.0f}, {3.0f, 1.0f}, {11.3f, 7.7f}};
    for (const Case& c : cases) {
        trolley->transform().setLocalPosition({0.0f, 0.0f, c.trolleyZ});
        rope->transform().setLocalScale({1.0f, c.ropeScale, 1.0f});
        crane->resetCrane();
        // At the set speeds the longest trolley run is (20 - 4) / 2 = 8 s and the longest rope run
        // (18 - 2) / 3 = 5.3 s.
        runSeconds(12.0);
        EXPECT_FALSE(crane->resetting());
        EXPECT_LE(trolley->transform().localPosition().z, 4.0f + 1e-4f) << c.trolleyZ << ", " << c.ropeScale;
        EXPECT_LE(rope->transform().localScale().y, 2.0f + 1e-4f) << c.trolleyZ << ", " << c.ropeScale;
        // Within one frame's step of the limit: the reset does not run them far past it.
        EXPECT_GE(trolley->transform().localPosition().z, std::min(c.trolleyZ, 4.0f - 2.0f / 60.0f) - 1e-4f);
        // A rope that starts at 1.0 gives min(1.0, 1.95) = 1.0, so a part already past its limit
        // may not be moved any farther.
        EXPECT_GE(rope->transform().localScale().y, std::min(c.ropeScale, 2.0f - 3.0f / 60.0f) - 1e-4f);
    }
}

TEST_F(CraneTest, StartCutsToTheCraneCameraAndShowsThePanelAndTheEventCompletesIt) {
    int startedRaised = 0;
    // The listener sits on a load merely to have an active object; the crane's start event is what
    // it hears.
    auto& hear = loads[0]->sceneObject().addComponent<GameEventListenerCallbackList>();
    hear.listener.Event = crane->onStartOperation.get();
    hear.toInvokeOnRaise.add([&] { ++startedRaised; });
    // The listener was added after the scene had started, so it gets a frame to begin listening
    // before the event is raised.
    runFrames(1);
    crane->Inititate();
    crane->Inititate();
    EXPECT_EQ(startedRaised, 1);
    EXPECT_EQ(camera->priority, 100);
    EXPECT_EQ(engine->system<CameraSystem>().liveCamera(), camera);
    EXPECT_TRUE(crane->CraneCanvas->enabled());
    EXPECT_TRUE(openOnStart->activeSelf());
    EXPECT_FALSE(closeOnStart->activeSelf());
    // The checks follow without a frame in between, so raising the event has to finish the
    // operation immediately.
    doneEvent->Raise();
    EXPECT_FALSE(crane->isInitiated);
    EXPECT_EQ(camera->priority, 0);
    EXPECT_FALSE(crane->CraneCanvas->enabled());
    EXPECT_FALSE(openOnStart->activeSelf());
    EXPECT_TRUE(closeOnStart->activeSelf());
    hold(staticCraneController::TrolleyOut, 30);
    // The trolley is still at its starting 6 m, which shows that the controls are dead once the
    // event has ended the operation.
    EXPECT_FLOAT_EQ(trolley->transform().localPosition().z, 6.0f);
}

TEST_F(CraneTest, ALoadAttachesOnceToTheHookAndNeverToAUsedClaw) {
    loads[0]->onTriggerEnter(hookCollider());
    EXPECT_TRUE(loads[0]->carried());
    EXPECT_EQ(loads[0]->transform().parent(), &hook->transform());
    EXPECT_NEAR(distance(loads[0]->transform().localPosition(), Vec3(0.0f)), 0.0f, 1e-5f);
    // The claw loses its tag as soon as it carries something, and this is what makes the second
    // load ignore it.
    EXPECT_EQ(hook->tag, "Untagged");
    // The carrying hook meets the second load: it is a used claw and takes nothing.
    loads[1]->onTriggerEnter(hookCollider());
    EXPECT_FALSE(loads[1]->pickedUpOnce());
    // Another claw meets the carried load: it stays on the first hook.
    loads[0]->onTriggerEnter(*secondHook->getComponent<Collider>());
    EXPECT_EQ(loads[0]->transform().parent(), &hook->transform());
    // The refused hook keeps its tag, so it is still able to take another load.
    EXPECT_EQ(secondHook->tag, "craneHook");
    EXPECT_EQ(pickups, 1);
}

TEST_F(CraneTest, ADroppedLoadSitsInThePlacementUnderTheMarkersParentAndTheMarkerGoes) {
    loads[0]->onTriggerEnter(hookCollider());
    loads[0]->onTriggerEnter(*markerObj->getComponent<Collider>());
    EXPECT_TRUE(loads[0]->isPlaced());
    EXPECT_EQ(loads[0]->transform().parent(), &pad->transform());
    // The expected place is the offset of 1 m in the pad's own space, so the pad's turn and
    // position are both taken into account.
    EXPECT_NEAR(distance(loads[0]->transform().position(), pad->transform().transformPoint({0.0f, 1.0f, 0.0f})), 0.0f, 1e-4f);
    EXPECT_NEAR(angleBetween(loads[0]->transform().rotation(), pad->transform().rotation()), 0.0f, 0.05f);
    EXPECT_FALSE(markerObj->activeSelf());
    EXPECT_EQ(drops, 1);
    // The hook is free again once it has lifted clear: 1 s later.
    runSeconds(0.9);
    EXPECT_EQ(hook->tag, "Untagged");
    // 0.9 + 0.2 = 1.1 s. Without the delay the hook could catch a load again while still hanging
    // over it.
    runSeconds(0.2);
    EXPECT_EQ(hook->tag, "craneHook");
    // A placed load never goes back on a hook.
    loads[0]->onTriggerEnter(hookCollider());
    EXPECT_EQ(loads[0]->transform().parent(), &pad->transform());
    // The first load is refused even by a tagged hook, and the refusal must not use up the hook:
    // the second load still attaches.
    loads[1]->onTriggerEnter(hookCollider());
    EXPECT_TRUE(loads[1]->carried());
}

TEST_F(CraneTest, ALoadTouchingTheMarkerBeforeItIsCarriedStaysAndTheMarkerStays) {
    // Load 1 was never on a hook, so the contact counts neither as a drop nor as a use of the
    // marker.
    loads[1]->onTriggerEnter(*markerObj->getComponent<Collider>());
    EXPECT_FALSE(loads[1]->isPlaced());
    EXPECT_TRUE(markerObj->activeSelf());
    EXPECT_EQ(loads[1]->transform().parent(), nullptr);
}

TEST_F(CraneTest, TheHookLoweredOntoALoadTakesItAndSetsItDownOnTheMarkerThroughPhysics) {
    crane->Inititate();
    // Load 0 lies under the trolley at 6 m out; the hook goes down to it.
    hold(staticCraneController::RopeDown, 6 * 60);
    // With the rope at 18 the hook is at 20 - 18 - 0.3 = 1.7 m, below the load's top at 2 m. Their
    // boxes must overlap before the rope runs out.
    ASSERT_TRUE(loads[0]->carried()) << "hook at y " << hook->transform().position().y;
    EXPECT_FALSE(loads[1]->pickedUpOnce());
    // The load is raised before the jib turns, so that it does not sweep along near the ground.
    hold(staticCraneController::RopeUp, 6 * 60);
    // Turn the jib to face the pad (straight behind: 180 degrees) and run the trolley to 10 m.
    hold(staticCraneController::TurnLeft, 6 * 60);
    // 6 s at 30 degrees a second made the half turn; 2 s at 2 m/s take the trolley from 6 m to the
    // pad's 10 m.
    hold(staticCraneController::TrolleyOut, 2 * 60);
    // Multiplying by (1, 0, 1) drops the height, so the check is about standing over the pad.
    EXPECT_NEAR(distance(hook->transform().position() * Vec3(1, 0, 1), {0.0f, 0.0f, -10.0f}), 0.0f, 0.3f);
    hold(staticCraneController::RopeDown, 6 * 60);
    EXPECT_TRUE(loads[0]->isPlaced());
    EXPECT_EQ(drops, 1);
    EXPECT_NEAR(distance(loads[0]->transform().position(), pad->transform().transformPoint({0.0f, 1.0f, 0.0f})), 0.0f, 1e-4f);
}

/// The guide line between a hook and a target.
class GuideLineTest : public EngineTest {
protected:
    // Filled by SetUp and owned by the scene. The tests move the hook and the target to see which
    // of them the line follows.
    LineRendererArrow* arrow = nullptr;
    LineRenderer* line = nullptr;
    SceneObject* hook = nullptr;
    SceneObject* target = nullptr;
    void SetUp() override {
        loadScene(1, [&](Scene& s) {
            hook = &s.createObject("Hook");
            hook->transform().setPosition({0.0f, 5.0f, 0.0f});
            target = &s.createObject("Load");
            target->transform().setPosition({10.0f, 0.0f, 0.0f});
            SceneObject& l = s.createObject("GuideLine");
            // The guide line is shown through this mesh, whose length and visibility the tests
            // read beside the line's own points.
            l.addComponent<MeshRenderer>();
            line = &l.addComponent<LineRenderer>();
            arrow = &l.addComponent<LineRendererArrow>();
            arrow->hook = &hook->transform();
        });
        runFrames(1);
    }
};

TEST_F(GuideLineTest, TheLineKeepsPointingWhereTheTargetStoodWhenItWasSet) {
    arrow->startDrawing(target->transform());
    // The target is moved after drawing has begun. Its end of the line stays at the place saved at
    // the start, while the hook's end follows each frame.
    target->transform().setPosition({30.0f, 0.0f, 30.0f});
    hook->transform().setPosition({2.0f, 6.0f, 1.0f});
    runFrames(2);
    EXPECT_NEAR(distance(line->position(0), {2.0f, 6.0f, 1.0f}), 0.0f, 1e-5f);
    EXPECT_NEAR(distance(line->position(1), {10.0f, 0.0f, 0.0f}), 0.0f, 1e-5f);
    // Setting the target again reads its position anew, which is how the far end can be brought up
    // to date.
    arrow->ChangeTarget(target->transform());
    runFrames(1);
    EXPECT_NEAR(distance(line->position(1), {30.0f, 0.0f, 30.0f}), 0.0f, 1e-5f);
    // The drawn bar spans the two points.
    const MeshRenderer* bar = line->sceneObject().getComponent<MeshRenderer>();
    // The mesh is stretched along z. From (2, 6, 1) to (30, 0, 30) the offsets are 28, 6 and 29, a
    // length of about 40.8.
    EXPECT_NEAR(bar->size.z, distance({2.0f, 6.0f, 1.0f}, {30.0f, 0.0f, 30.0f}), 1e-3f);
    EXPECT_TRUE(bar->visible);
}

TEST_F(GuideLineTest, TheLineGoesSoonAfterStartAndAfterStopUnlessDrawingStartsAgainWithinTheDelay) {
    const MeshRenderer* bar = line->sceneObject().getComponent<MeshRenderer>();
    runSeconds(1.1);
    EXPECT_FALSE(line->enabled()) << "an unused line is put away 1 s after it starts";
    // Drawing also has to bring back a line that was already put away, at once and without waiting
    // for a frame.
    arrow->startDrawing(target->transform());
    EXPECT_TRUE(line->enabled());
    arrow->stopDrawing();
    runSeconds(0.1);
    // A new start 0.1 s after the stop has to cancel the pending hide; the 0.3 s that follow run
    // past the time when it was due.
    arrow->startDrawing(target->transform());
    runSeconds(0.3);
    EXPECT_TRUE(line->enabled());
    EXPECT_TRUE(bar->visible);
    arrow->stopDrawing();
    // 0.15 s and then 0.25 s after the stop enclose the delay: the line is still shown at the
    // first and gone at the second.
    runSeconds(0.15);
    EXPECT_TRUE(line->enabled());
    runSeconds(0.1);
    EXPECT_FALSE(line->enabled());
    EXPECT_FALSE(bar->visible);
}

} // namespace
} // namespace hh::test
