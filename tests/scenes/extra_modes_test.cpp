// The menu's extra modes as a player meets them: the zig-zag's gates and best time, the police
// chase's distance limit and siren, the showcase's courses, and pause, restart and menu in each.
#include "fixtures/game_fixture.h"
#include "menu/toggle_color.h"
#include "platform/paths/path_follower.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/vehicle_controller.h"
#include "scenes/parking_showcase_scene.h"
#include "scenes/police_chase_scene.h"
#include "scenes/zigzag_scene.h"

#include "utilities/lightbar_demo.h"

namespace hh::test {
namespace {

// Loads the three extra-mode scenes by build index (6 zig-zag, 7 chase, 8 showcase) and checks
// them through their mode objects, the saved preferences and taps on the interface. open() gives a
// test its mode; place() then moves the player's vehicle by hand and runs one frame, so a mode
// judges one position at a time. A mode reference is good only while its scene stays loaded, so
// after a restart the tests look the mode up again.
class ExtraModesTest : public GameTest {
protected:
    // Mode has to match the scene at index, because the lookup's result is dereferenced directly.
    // The frame in between lets the load take effect before the lookup.
    template <class Mode>
    Mode& open(int index) {
        engine->scenes().loadScene(index);
        runFrames(1);
        return *engine->findObjectOfType<Mode>();
    }
    /// Holds the player's vehicle where a test puts it.
    void place(ExtraModeController& mode, const Vec3& p) {
        VehicleController* v = mode.player.get();
        ASSERT_NE(v, nullptr);
        // A kinematic body is not moved by gravity or forces, so the vehicle stays put until the
        // next place().
        v->rigidBody()->setKinematic(true);
        v->transform().setPosition(p);
        runFrames(1);
    }
    bool tap(const std::string& path) { return engine->system<UiSystem>().tap(path); }
    int activeIndex() { return engine->scenes().activeScene()->buildIndex(); }
};

TEST_F(ExtraModesTest, ZigZagClearedThroughEveryGateStoresOnlyABetterTime) {
    const struct {
        std::optional<float> storedBest;
        float kept; // best time stored after a run of well under a second
        // Picks the check below: when true, the stored time is compared with the mode's own clock
        // and kept goes unused.
        bool better;
    } cases[] = {{std::nullopt, 0.0f, true}, {30.0f, 0.0f, true}, {0.1f, 0.1f, false}};
    // Ten gates at two frames each, plus the frame in open() and the closing one, make 22 frames,
    // about 0.37 s at 60 a second: better than 30 s, worse than 0.1 s.
    for (const auto& c : cases) {
        // Each case sets or clears the key before the scene loads, since the case before it leaves
        // its own time behind.
        if (c.storedBest) prefs->setFloat("ZigZagBestTime", *c.storedBest);
        else prefs->deleteKey("ZigZagBestTime");
        ZigZagMode& mode = open<ZigZagMode>(6);
        ASSERT_EQ(mode.gates.size(), 10u);
        // Through each gate's middle, one frame on each side of its line.
        for (const ZigZagMode::Gate& g : mode.gates) {
            place(mode, g.center - Vec3(0, 0, 1));
            place(mode, g.center + Vec3(0, 0, 1));
        }
        runFrames(1);
        EXPECT_EQ(mode.state(), ExtraModeState::Cleared);
        const float best = prefs->getFloat("ZigZagBestTime");
        // The tolerance is three frames, room for the time being stored a little before the clock
        // is read here.
        if (c.better) EXPECT_NEAR(best, static_cast<float>(mode.playedSeconds()), 0.05f);
        else EXPECT_FLOAT_EQ(best, c.kept);
        EXPECT_TRUE(engine->scenes().activeScene()->find("ResultPanel")->activeSelf());
    }
}

TEST_F(ExtraModesTest, AMissedGateFailsTheRunOnce) {
    ZigZagMode& mode = open<ZigZagMode>(6);
    const ZigZagMode::Gate& first = mode.gates.front();
    // Past the line beside the poles.
    place(mode, first.center + Vec3(first.halfWidth + 2.0f, 0, -1));
    // From z -1 to +1 the line is crossed 2 units outside the gate's half width, which counts as a
    // miss.
    place(mode, first.center + Vec3(first.halfWidth + 2.0f, 0, 1));
    EXPECT_EQ(mode.state(), ExtraModeState::Failed);
    EXPECT_EQ(mode.nextGate(), 0);
    // What comes later (the next gates driven through) changes nothing.
    place(mode, mode.gates[1].center - Vec3(0, 0, 1));
    // The second gate is crossed cleanly, as in a good run, so a mode still counting gates would
    // give itself away here.
    place(mode, mode.gates[1].center + Vec3(0, 0, 1));
    EXPECT_EQ(mode.state(), ExtraModeState::Failed);
    EXPECT_EQ(mode.nextGate(), 0);
}

TEST_F(ExtraModesTest, PauseStopsTheClockAndRestartAndMenuLeaveOnce) {
    ZigZagMode& mode = open<ZigZagMode>(6);
    runSeconds(1.0);
    ASSERT_TRUE(tap("ModeHud/PauseButton"));
    const double at = mode.playedSeconds();
    // Frames are still stepped during these two seconds; only the time scale of 0 holds the clock,
    // hence the exact comparison.
    runSeconds(2.0);
    EXPECT_DOUBLE_EQ(mode.playedSeconds(), at);
    EXPECT_EQ(engine->time().timeScale(), 0.0f);
    ASSERT_TRUE(tap("PauseDialogue/Dim/Box/ResumeButton"));
    runSeconds(0.5);
    EXPECT_GT(mode.playedSeconds(), at + 0.4);
    ASSERT_TRUE(tap("ModeHud/PauseButton"));
    // Restart is chosen while paused, so it also has to bring the time scale back to 1.
    ASSERT_TRUE(tap("PauseDialogue/Dim/Box/RestartButton"));
    runFrames(1);
    EXPECT_EQ(activeIndex(), 6);
    EXPECT_EQ(engine->time().timeScale(), 1.0f) << "the restarted run is not paused";
    // Looked up afresh, because mode belongs to the scene the restart replaced.
    EXPECT_LT(engine->findObjectOfType<ZigZagMode>()->playedSeconds(), 0.1);
    ASSERT_TRUE(tap("ModeHud/PauseButton"));
    ASSERT_TRUE(tap("PauseDialogue/Dim/Box/MenuButton"));
    runFrames(1);
    EXPECT_EQ(activeIndex(), 0);
}

TEST_F(ExtraModesTest, TheSirenSwitchIsKeptAcrossARestart) {
    PoliceChaseMode& mode = open<PoliceChaseMode>(7);
    runFrames(2);
    ASSERT_TRUE(mode.lightBar);
    EXPECT_TRUE(mode.lightBar->sceneObject().transform().isChildOf(mode.player->transform()));
    EXPECT_TRUE(mode.lightBar->lightsOn()) << "a first chase starts with the siren on";
    ASSERT_TRUE(tap("ModeHud/SirenButton"));
    runFrames(1);
    EXPECT_FALSE(mode.lightBar->lightsOn());
    // Kept by value, as the button it is read from does not outlive the restart.
    const Vec4 offColor = engine->scenes().activeScene()->find("ModeHud/SirenButton")->getComponent<Image>()->color;

    mode.Restart();
    runFrames(2);
    PoliceChaseMode& again = *engine->findObjectOfType<PoliceChaseMode>();
    // Proves that the checks below read a new mode and not the old one with its switch still off.
    ASSERT_NE(&again, &mode);
    EXPECT_FALSE(again.sirenOn());
    EXPECT_FALSE(again.lightBar->lightsOn());
    SceneObject* button = engine->scenes().activeScene()->find("ModeHud/SirenButton");
    EXPECT_EQ(button->getComponent<Image>()->color, offColor) << "the button shows the switch as it was left";
    // The flag is state of its own beside the colour, so a restart has to restore both.
    EXPECT_TRUE(button->getComponent<toggle_color>()->modifyColor);
}

TEST_F(ExtraModesTest, TheChaseIsLostOnceTheCarGetsTooFarAhead) {
    PoliceChaseMode& mode = open<PoliceChaseMode>(7);
    runSeconds(1.0);
    EXPECT_EQ(mode.state(), ExtraModeState::Playing);
    // Five units either side of the limit leave room for the distance the car itself drives during
    // the frame in place().
    place(mode, mode.fleeingCar->position() - Vec3(mode.distanceLimit - 5.0f, 0, 0));
    EXPECT_EQ(mode.state(), ExtraModeState::Playing) << "just within the limit";
    place(mode, mode.fleeingCar->position() - Vec3(mode.distanceLimit + 5.0f, 0, 0));
    EXPECT_EQ(mode.state(), ExtraModeState::Failed);
    // Neither catching up again nor 70 s more of play may turn the loss into anything else.
    place(mode, mode.fleeingCar->position());
    runSeconds(70.0);
    EXPECT_EQ(mode.state(), ExtraModeState::Failed) << "a lost chase stays lost";
}

TEST_F(ExtraModesTest, TheFleeingCarWaitsOutItsHeadStartThenDrivesOnTurningWheelsAndBrakesForAVehicleInItsWay) {
    PoliceChaseMode& mode = open<PoliceChaseMode>(7);
    Transform& car = *mode.fleeingCar;
    const Transform& wheel = car.sceneObject().findChild("Wheel_Front_L")->transform();
    const Vec3 start = car.position();
    const Quat still = wheel.localRotation();
    runSeconds(mode.headStart - 0.5);
    EXPECT_LT(glm::length(car.position() - start), 0.01f) << "it waits out the head start";
    EXPECT_NEAR(glm::dot(wheel.localRotation(), still), 1.0f, 1e-6f) << "wheels still while it stands";
    // This ends about 1.5 s after the head start, time enough to cover the 5 units asked for.
    runSeconds(2.0);
    EXPECT_GT(glm::length(car.position() - start), 5.0f);
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // below 0.999 means more than about 5 degrees. The absolute value is needed because q and -q
    // are the same rotation.
    EXPECT_LT(std::abs(glm::dot(wheel.localRotation(), still)), 0.999f) << "its wheels turn as it drives";
    // The player's vehicle pulled in ahead of it, its tail a few metres in front: it slows down
    // instead of driving on at its speed.
    const float cruising = mode.fleeingFollower->speed();
    // Turned to the car's heading first, since place() sets only the position.
    mode.player->transform().setRotation(car.rotation());
    place(mode, car.position() + car.forward() * 12.0f);
    runFrames(30);
    EXPECT_LT(mode.fleeingFollower->speed(), cruising - 1.0f);
}

TEST_F(ExtraModesTest, TheShowcaseShowsEachParkingCourseAndEndsOnTheMenu) {
    ParkingShowcase& show = open<ParkingShowcase>(8);
    int parking = 0;
    // Each comparison adds 0 or 1, so the expected number of courses follows the content.
    for (const LevelEntry& l : content.levels) parking += l.mode == ModeType::EasyParking || l.mode == ModeType::HardParking;
    ASSERT_EQ(static_cast<int>(show.courses.size()), parking);
    EXPECT_EQ(show.shown(), 0);
    runSeconds(show.secondsPerCourse + 0.1);
    EXPECT_EQ(show.shown(), 1);
    EXPECT_FALSE(show.courses[0].root->activeSelf());
    EXPECT_TRUE(show.courses[1].root->activeSelf());
    for (int i = 1; i < parking; ++i) ASSERT_TRUE(tap("ModeHud/NextButton"));
    EXPECT_EQ(show.shown(), parking - 1);
    ASSERT_TRUE(tap("ModeHud/NextButton"));
    runFrames(1);
    EXPECT_EQ(activeIndex(), 0);
}

} // namespace
} // namespace hh::test
