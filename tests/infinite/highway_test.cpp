// The endless highway: signalled junctions that hold and release waypoint traffic, the red-light gates,
// the overtake score, health and best score, and the road-set generator's pieces.
#include "fixtures/physics_fixture.h"
#include "infinite/car_ai_controller.h"
#include "infinite/player_controller.h"
#include "infinite/red_light_status.h"
#include "infinite/road_trigger_controller.h"
#include "infinite/roads_generator.h"
#include "infinite/roads_manager.h"
#include "infinite/traffic_light_junction.h"
#include "infinite/ui_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/templates.h"
#include "platform/paths/waypoint_path.h"
#include "platform/paths/waypoint_path_mover.h"
#include "platform/physics/collider.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_builder.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/prefs_manager.h"
#include "scenes/infinite_scene.h"

#include <string>
#include <vector>

namespace hh::test {
namespace {

// Scripted scenes drive the signals, traffic, score and road pieces frame by frame and check the
// state they leave. The base fixture builds signal heads, a four-head junction and waypoint cars
// in an empty scene; the score fixture adds a hand-wired UIManager, the road fixture a
// RoadsManager with its templates. Tests either let simulated time run or call trigger handlers
// and generate() directly, then advance frames so that delayed work and destruction show. Refs are
// kept to objects that may be destroyed, since they then read as false. Fixture members must be
// built before the first frame in which a component needs them.
class HighwayTest : public PhysicsTest {
protected:
    HighwayTest() { scene = &emptyScene(); }

    SceneObject& head(const std::string& name, const Vec3& at) {
        SceneObject& o = scene->createObject(name);
        o.transform().setPosition(at);
        auto& h = o.addComponent<RedLightStatus>();
        // RedLightStatus gets its lamps by position in Lights, so the order red, yellow, green has
        // to stay.
        for (const char* lamp : {"Red", "Yellow", "Green"}) h.Lights.push_back(&scene->createObject(lamp, &o));
        // The stop volume is 3 m deep and centred on the head: for a head at z = 30 it spans z =
        // 28.5 to 31.5. It must be a trigger, so that cars enter it instead of bumping into it.
        o.addComponent<BoxCollider>(Vec3(8.0f, 4.0f, 3.0f), Vec3(0.0f, 2.0f, 0.0f)).isTrigger = true;
        return o;
    }
    // Heads 1 and 2 stand on the Z axis and show route 1; heads 3 and 4 stand on the X axis and
    // show route 2. The tests rely on this pairing when they compare lamps.
    TrafficLightJunction& junction() {
        auto& j = scene->createObject("Junction").addComponent<TrafficLightJunction>();
        j.TrafficLight1 = &head("TL1", {0.0f, 0.0f, 50.0f});
        j.TrafficLight2 = &head("TL2", {0.0f, 0.0f, 500.0f});
        j.TrafficLight3 = &head("TL3", {500.0f, 0.0f, 0.0f});
        j.TrafficLight4 = &head("TL4", {-500.0f, 0.0f, 0.0f});
        return j;
    }
    static RedLightStatus& status(const Ref<SceneObject>& o) { return *o->getComponent<RedLightStatus>(); }
    /// A waypoint car driving along +Z from z = 0 toward a head at z = 50, a kinematic body that the
    /// stop volume sees.
    SceneObject& car(float speed) {
        // The path is built on first use and shared by later cars of the same test, so destroying
        // a car leaves it in place. Its 41 points lie 5 m apart, from z = 0 to z = 200.
        if (!m_path) {
            auto& p = scene->createObject("Path1").addComponent<WaypointPath>();
            for (int i = 0; i <= 40; ++i) p.points.push_back({0.0f, 0.0f, 5.0f * static_cast<float>(i)});
            m_path = &p;
        }
        SceneObject& o = scene->createObject("car");
        o.tag = "AutonomousVehicle";
        o.setLayer("TrafficAI");
        o.addComponent<RigidBody>(1000.0f).setKinematic(true);
        o.addComponent<BoxCollider>(Vec3(1.8f, 1.4f, 4.0f), Vec3(0.0f, 0.7f, 0.0f));
        auto& mv = o.addComponent<WaypointPathMover>();
        mv.path = m_path;
        auto& ai = o.addComponent<CarAiController>();
        // Equal limits leave no spread in the cruising speed, which makes arrival times
        // predictable. The cast drops a fraction, so pass whole metres per second.
        ai.cruiseSpeedMin = ai.cruiseSpeedMax = static_cast<int>(speed);
        return o;
    }
    /// Another traffic car standing still at `at`, `length` long.
    SceneObject& standing(const Vec3& at, float length = 4.0f) {
        // With no mover and no CarAiController this object stays where it is put; its tag and
        // layer are the same as a driving car's, so that the forward and side checks treat it as
        // traffic.
        SceneObject& o = scene->createObject("standing");
        o.tag = "AutonomousVehicle";
        o.setLayer("TrafficAI");
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>(Vec3(1.8f, 1.4f, length), Vec3(0.0f, 0.7f, 0.0f));
        return o;
    }
    Scene* scene = nullptr;
    WaypointPath* m_path = nullptr;
};

using Lamp = RedLightStatus::Lamp;

TEST_F(HighwayTest, JunctionAlternatesAndNeverGivesBothRoutesGreen) {
    TrafficLightJunction& j = junction();
    EXPECT_EQ(TrafficLightJunction::instance, &j);
    runFrames(1);
    // Route 1 opens with yellow for 1.5 s, green for 15 s; route 2 is yellow at 18 s, green at 19.5 s.
    struct Probe {
        double at;
        Lamp route1, route2;
        bool route1Enabled;
    };
    // The probes sit 0.1 s either side of a switch, so a frame of rounding cannot change the
    // result. The cycle lasts 36 s: 36.1 and 37.6 repeat 0.1 and 1.6. route1Enabled turns true
    // with route 1's green, stays true through its yellow and route 2's opening yellow, and turns
    // false only when route 2 gets green at 19.5 s.
    const Probe probes[] = {{0.1, Lamp::Yellow, Lamp::Red, false}, {1.4, Lamp::Yellow, Lamp::Red, false},
                            {1.6, Lamp::Green, Lamp::Red, true},   {16.4, Lamp::Green, Lamp::Red, true},
                            {16.6, Lamp::Yellow, Lamp::Red, true}, {18.1, Lamp::Red, Lamp::Yellow, true},
                            {19.4, Lamp::Red, Lamp::Yellow, true}, {19.6, Lamp::Red, Lamp::Green, false},
                            {36.1, Lamp::Yellow, Lamp::Red, false}, {37.6, Lamp::Green, Lamp::Red, true}};
    double t = 0.0;
    bool bothGreen = false;
    for (const Probe& p : probes) {
        // Time moves one frame at a time, so that even a single frame with both routes green
        // between two probes is caught.
        while (t < p.at) {
            runFrames(1);
            t += kFrame;
            bothGreen |= status(j.TrafficLight1).lamp() == Lamp::Green && status(j.TrafficLight3).lamp() == Lamp::Green;
        }
        EXPECT_EQ(status(j.TrafficLight1).lamp(), p.route1) << "at " << p.at;
        EXPECT_EQ(status(j.TrafficLight2).lamp(), p.route1) << "at " << p.at;
        EXPECT_EQ(status(j.TrafficLight3).lamp(), p.route2) << "at " << p.at;
        EXPECT_EQ(status(j.TrafficLight4).lamp(), p.route2) << "at " << p.at;
        EXPECT_EQ(j.route1Enabled, p.route1Enabled) << "at " << p.at;
    }
    // A further 4800 frames, 80 s at 60 frames a second, cover more than two full cycles beyond
    // the probed one.
    for (int i = 0; i < 60 * 80; ++i) {
        runFrames(1);
        bothGreen |= status(j.TrafficLight1).lamp() == Lamp::Green && status(j.TrafficLight3).lamp() == Lamp::Green;
    }
    EXPECT_FALSE(bothGreen);
}

TEST_F(HighwayTest, ACarHeldAtRedDrivesOnAtGreenUnlessItCrashed) {
    for (const bool crashed : {false, true}) {
        SCOPED_TRACE(crashed ? "crashed while waiting" : "waiting");
        SceneObject& h = head("Head", {0.0f, 0.0f, 30.0f});
        runFrames(1); // the head starts red
        SceneObject& c = car(10.0f);
        auto& mv = *c.getComponent<WaypointPathMover>();
        // At 10 m/s the car's front, 2 m ahead of its origin, reaches the stop volume at z = 28.5
        // after about 2.65 s, so 4 s is enough for it to arrive and be held.
        runSeconds(4.0);
        const float held = c.transform().position().z;
        EXPECT_LT(held, 32.0f);
        EXPECT_TRUE(mv.isStopped());
        ASSERT_EQ(h.getComponent<RedLightStatus>()->stopedVehivleList.size(), 1u);
        // The crash happens while the car is still on the head's waiting list. Green must then
        // empty the list in both rounds but set only the undamaged car moving.
        if (crashed) c.getComponent<CarAiController>()->collisionHappened();
        runSeconds(2.0);
        EXPECT_FLOAT_EQ(c.transform().position().z, held) << "still held at red";
        h.getComponent<RedLightStatus>()->enableGreen();
        runSeconds(1.0);
        EXPECT_EQ(c.transform().position().z > held + 1.0f, !crashed);
        EXPECT_TRUE(h.getComponent<RedLightStatus>()->stopedVehivleList.empty());
        // The second round places a head and a car at the same spots, so the first pair has to be
        // gone before it starts.
        engine->destroy(c);
        engine->destroy(h);
        runFrames(1);
    }
}

TEST_F(HighwayTest, ACarAtAHeadWhoseGreenNeverComesMovesOnAfterThirtySeconds) {
    head("Head", {0.0f, 0.0f, 30.0f});
    runFrames(1);
    SceneObject& c = car(10.0f);
    runSeconds(3.0);
    const float held = c.transform().position().z;
    // The car is held from about 2.65 s. At 31 s it has waited some 28 s and must not have moved;
    // at 33 s it has waited just over 30 s and must be under way.
    runSeconds(28.0);
    EXPECT_FLOAT_EQ(c.transform().position().z, held);
    runSeconds(2.0);
    EXPECT_GT(c.transform().position().z, held + 1.0f);
}

TEST_F(HighwayTest, ACarHeldByItsOwnChecksGivesWayAfterAMinute) {
    // Forward checking begins 1 s after the car is placed, and with it the count of being held.
    enum class Hold { CarAhead, CarBesideInALaneChange, SignalPause };
    struct Probe {
        double at; // seconds since the car was placed
        bool alive, moving;
    };
    struct Case {
        Hold hold;
        std::vector<Probe> probes;
    };
    // Counting starts at 1 s, so a limit of 60 s falls at 61 s and one of 40 s at 41 s. A car
    // stuck behind another is removed at 61 s. One stuck beside others in a lane change drives on
    // at 41 s and must still exist at 62 s. Waiting at a signal does not count, so that car stays
    // put past both limits.
    const Case cases[] = {
        {Hold::CarAhead, {{60.5, true, false}, {61.5, false, false}}},
        {Hold::CarBesideInALaneChange, {{40.5, true, false}, {41.5, true, true}, {62.0, true, true}}},
        {Hold::SignalPause, {{61.5, true, false}, {70.0, true, false}}},
    };
    // The player's bus, out of the way behind: cars check only with a player in the scene.
    addGround(*scene);
    SceneObject& bus = buildVehicle(*scene, busSpec());
    bus.transform().setPosition({30.0f, 0.5f, -60.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.hold));
        std::vector<Ref<SceneObject>> others;
        // In its first second the car rolls about 2 m, which brings its front to z = 4, 3 m short
        // of the standing car's rear at z = 7.
        if (c.hold == Hold::CarAhead) others.push_back(&standing({0.0f, 0.0f, 9.0f}));
        // The two 40 m blocks reach from z = -10 to z = 30 on both sides, so neither side is free,
        // while the car's own lane stays open.
        if (c.hold == Hold::CarBesideInALaneChange)
            for (float x : {4.0f, -4.0f}) others.push_back(&standing({x, 0.0f, 10.0f}, 40.0f));
        // A Ref is needed because the car may be destroyed during the run. The local name hides
        // the fixture's car(), hence the explicit this.
        Ref<SceneObject> car(&this->car(2.0f));
        auto& ai = *car->getComponent<CarAiController>();
        auto& mv = *car->getComponent<WaypointPathMover>();
        ai.player = &bus;
        ai.awakePlayer();
        ai.startCheckingRight = c.hold == Hold::CarBesideInALaneChange;
        runSeconds(1.5); // held since the checks began
        double t = 1.5;
        if (c.hold == Hold::SignalPause) mv.pause(0.0f); // a junction's stop volume: it waits for green
        EXPECT_TRUE(mv.isStopped());
        float last = car->transform().position().z;
        for (const Probe& p : c.probes) {
            runSeconds(p.at - t);
            t = p.at;
            EXPECT_EQ(static_cast<bool>(car), p.alive) << "at " << p.at;
            // Once the car is gone, mv and ai refer to destroyed components and must not be
            // touched.
            if (!car) continue;
            const float z = car->transform().position().z;
            // Movement is measured from the previous probe. In the lane-change case about 0.5 s at
            // 2 m/s gives 1 m by 41.5 s, well over the 0.3 m threshold.
            EXPECT_EQ(z > last + 0.3f, p.moving) << "at " << p.at;
            EXPECT_EQ(mv.isStopped(), !p.moving) << "at " << p.at;
            last = z;
        }
        if (car) engine->destroy(*car);
        for (const Ref<SceneObject>& o : others) engine->destroy(*o);
        runFrames(1);
    }
}

class HighwayScoreTest : public HighwayTest {
protected:
    HighwayScoreTest() {
        SceneObject& o = scene->createObject("UIManager");
        // The manager is wired by hand, and its labels, texts, bar and panel are set before the
        // frame at the end, so its first update already finds them.
        ui = &o.addComponent<UIManager>();
        for (auto* label : {&ui->trafficViolation, &ui->overTakePointsTextRight, &ui->overTakePointsTextLeft}) {
            SceneObject& l = scene->createObject("Label");
            l.addComponent<Text>();
            *label = &l;
        }
        ui->ScoreText = &scene->createObject("Score").addComponent<Text>();
        ui->GameOverScoreText = &scene->createObject("GameOverScore").addComponent<Text>();
        ui->GameOverHigestScoreText = &scene->createObject("GameOverBest").addComponent<Text>();
        SceneObject& bar = scene->createObject("Health");
        auto& slider = bar.addComponent<Slider>();
        slider.maxValue = 100.0f;
        slider.setValue(100.0f);
        ui->healthBar = &slider;
        panel = &scene->createObject("GameOverPanel");
        // The panel starts closed, so finding it active later proves that the game over opened it.
        panel->setActive(false);
        ui->GameOvePanel = panel;
        runFrames(1);
    }
    std::string text(const Ref<SceneObject>& label) { return label->getComponent<Text>()->text; }
    UIManager* ui = nullptr;
    SceneObject* panel = nullptr;
};

TEST_F(HighwayScoreTest, OvertakesLessThanTwoSecondsApartRaiseTheCombo) {
    struct Step {
        double after; // seconds since the previous overtake
        bool left;
        std::string points;
        int score;
    };
    // An overtake is worth 100 times the combo: 100, then 200 and 300 at 1 s gaps, for a total of
    // 600. Changing sides does not break the combo, but the 3 s gap does, so the last one adds 100
    // and makes 700.
    const Step steps[] = {{0.0, false, "100", 100}, {1.0, false, "200", 300}, {1.0, true, "300", 600}, {3.0, false, "100", 700}};
    for (const Step& s : steps) {
        runSeconds(s.after);
        if (s.left) ui->showOverTakePointsLeft();
        else ui->showOverTakePointsRight();
        const Ref<SceneObject>& label = s.left ? ui->overTakePointsTextLeft : ui->overTakePointsTextRight;
        EXPECT_EQ(text(label), s.points);
        EXPECT_EQ(ui->lastAnimation(label), s.left ? "MsgAnimation1" : "MsgAnimation");
        EXPECT_TRUE(label->activeSelf());
        EXPECT_EQ(ui->score(), s.score);
        EXPECT_EQ(ui->ScoreText->text, "Score: " + std::to_string(s.score));
    }
    EXPECT_EQ(ui->overtakes(), 4);
}

TEST_F(HighwayScoreTest, AnOvertakeCountsForACarThePlayerLeavesBehindGoingItsWay) {
    addGround(*scene);
    VehicleSpec spec = busSpec();
    spec.tag = "Player";
    SceneObject& bus = buildVehicle(*scene, spec);
    // This box stands for the player's collider that the car's sensor loses. It is handed straight
    // to onTriggerExit, so no real overlap has to be arranged.
    auto& sensed = bus.addComponent<BoxCollider>(Vec3(5.0f, 8.0f, 10.0f));
    sensed.isTrigger = true;
    runFrames(1);
    RigidBody& body = *bus.getComponent<RigidBody>();
    // The bus at the origin facing +Z as the car's sensor lets go of it; the car drives at 10 m/s.
    struct Pass {
        const char* what;
        float kmh;
        Vec3 car;
        float carYaw;
        bool crashSoonAfter;
        const char* side; // "right", "left" or "" for no overtake
    };
    // The speed limit is exclusive: 150 km/h gives nothing and 151 km/h counts. A car at z = -12
    // is behind the bus, one at z = 12 ahead of it, and a yaw of 180 degrees turns the car against
    // the bus's direction.
    const Pass passes[] = {
        {"left behind on the right", 151.0f, {4.0f, 0.0f, -12.0f}, 0.0f, false, "right"},
        {"left behind on the left", 151.0f, {-4.0f, 0.0f, -12.0f}, 0.0f, false, "left"},
        {"passed at 150 km/h", 150.0f, {4.0f, 0.0f, -12.0f}, 0.0f, false, ""},
        {"the car has passed the player", 151.0f, {4.0f, 0.0f, 12.0f}, 0.0f, false, ""},
        {"an oncoming car", 151.0f, {-4.0f, 0.0f, -12.0f}, 180.0f, false, ""},
        {"a crash just after the pass", 151.0f, {4.0f, 0.0f, -12.0f}, 0.0f, true, ""},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.what);
        runSeconds(2.5); // the last flash and combo are over
        SceneObject& c = car(10.0f);
        runFrames(1);
        auto& ai = *c.getComponent<CarAiController>();
        // Bus and car have moved during the waits, so pose and speed are set again just before the
        // exit call that reads them. Speeds are given in km/h and the body takes m/s: 151 / 3.6 is
        // about 41.9.
        bus.transform().setPositionAndRotation(Vec3(0.0f, 0.5f, 0.0f), kIdentityRotation);
        body.setVelocity({0.0f, 0.0f, p.kmh / 3.6f});
        c.transform().setPositionAndRotation(p.car, eulerToQuat({0.0f, p.carYaw, 0.0f}));
        const int before = ui->overtakes();
        ai.onTriggerExit(sensed);
        // The crash is reported after the exit call and must still cancel the overtake, so
        // counting it at once inside onTriggerExit would fail this case. The 0.2 s that follow
        // leave time for the delayed count.
        if (p.crashSoonAfter) ai.collisionHappened();
        runSeconds(0.2);
        const std::string side = p.side;
        EXPECT_EQ(ui->overtakes() - before, side.empty() ? 0 : 1);
        EXPECT_EQ(ui->overTakePointsTextRight->activeSelf(), side == "right");
        EXPECT_EQ(ui->overTakePointsTextLeft->activeSelf(), side == "left");
        engine->destroy(c);
    }
    // One car passed, then passed again within 2 s (side by side, a lane change): counted once; a pass
    // after the 2 s counts again.
    SceneObject& c = car(10.0f);
    runFrames(1);
    auto& ai = *c.getComponent<CarAiController>();
    const int before = ui->overtakes();
    // The waits put the passes at 0, 1.0 and 2.2 s. The second is too soon after the first. The
    // third comes only 1.2 s after the second but 2.2 s after the first, so the 2 s run from the
    // last counted pass and an ignored pass does not extend them.
    for (double wait : {0.0, 1.0, 1.2}) {
        runSeconds(wait);
        bus.transform().setPositionAndRotation(Vec3(0.0f, 0.5f, 0.0f), kIdentityRotation);
        body.setVelocity({0.0f, 0.0f, 160.0f / 3.6f});
        c.transform().setPositionAndRotation({4.0f, 0.0f, -12.0f}, kIdentityRotation);
        ai.onTriggerExit(sensed);
    }
    runSeconds(0.2);
    EXPECT_EQ(ui->overtakes() - before, 2);
}

TEST_F(HighwayScoreTest, HealthAtZeroOpensTheGameOverPanelOnceAndKeepsTheBestScore) {
    // The two overtakes below score 100 + 200 = 300, which beats this stored best, so the game
    // over has to replace it.
    prefs->setInt("HighestScore", 250);
    ui->showOverTakePointsRight();
    ui->showOverTakePointsRight(); // 300
    ui->decreaseHealth(60.0f, 2.0f);
    EXPECT_EQ(text(ui->trafficViolation), "Warning!");
    ui->decreaseHealth(60.0f, 2.0f); // within the block time: ignored
    EXPECT_FLOAT_EQ(ui->health(), 40.0f);
    EXPECT_FALSE(panel->activeSelf());
    // This outlasts the 2 s block set by the first hit. The next 60 then exceeds the remaining 40
    // and ends the game.
    runSeconds(2.1);
    ui->decreaseHealth(60.0f, 2.0f);
    EXPECT_TRUE(ui->gameOver());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(engine->time().timeScale(), 0.0f);
    EXPECT_EQ(prefs->getInt("HighestScore", 0), 300);
    EXPECT_EQ(ui->GameOverScoreText->text, "Score: 300");
    EXPECT_EQ(ui->GameOverHigestScoreText->text, "Highest Score: 300");
    // Once over, nothing more is counted or stored.
    ui->showOverTakePointsRight();
    ui->checkHealt();
    EXPECT_EQ(ui->score(), 300);
}

TEST_F(HighwayScoreTest, AFirstGameOverWithNoScoreStoresNothing) {
    ui->decreaseHealth(100.0f, 1.0f);
    EXPECT_TRUE(ui->gameOver());
    // A score of 0 does not beat the missing best score, which counts as 0, so the key must not be
    // created even though the panel shows a 0.
    EXPECT_FALSE(prefs->hasKey("HighestScore"));
    EXPECT_EQ(ui->GameOverHigestScoreText->text, "Highest Score: 0");
}

TEST_F(HighwayScoreTest, CrossingTheJunctionAgainstTheSignalIsOneViolation) {
    TrafficLightJunction& j = junction();
    SceneObject& v = scene->createObject("Bus");
    auto& pc = v.addComponent<PlayerController>();
    // Each call makes a separate object, so two gates with the same tag are still different
    // colliders to the player.
    const auto gate = [&](const char* tag) -> Collider& {
        SceneObject& g = scene->createObject(std::string(tag) + "Gate");
        g.tag = tag;
        auto& c = g.addComponent<BoxCollider>(Vec3(10.0f, 5.0f, 1.0f));
        c.isTrigger = true;
        return c;
    };
    Collider& in1 = gate("Route1");
    Collider& out1 = gate("Route1");
    Collider& side2 = gate("Route2");
    struct Pass {
        bool route1Green;
        Collider* gate;
        std::string message; // "" for none
        bool crossingAfter;
    };
    // The passes build on one another: isPlayerCrossing says whether the next gate leads in or
    // out, and the signal matters only on the way in. A Route1 gate is an offence while
    // route1Enabled is false, a Route2 gate while it is true. An offence at Route2 leaves the flag
    // false, so the following Route2 gate is again an entry.
    const Pass passes[] = {
        {false, &in1, "Traffic Signal Violation1", true}, // into the junction on red
        {false, &out1, "", false},                         // and out: no second message
        {true, &in1, "", true},                            // on green
        {true, &out1, "", false},
        {true, &side2, "Traffic Signal Violation2", false}, // the side road while the highway has green
        {false, &side2, "", true},
        {false, &side2, "", false},
    };
    int violations = 0;
    for (const Pass& p : passes) {
        j.route1Enabled = p.route1Green;
        const int before = ui->violations();
        pc.onTriggerEnter(*p.gate);
        pc.onTriggerExit(*p.gate);
        EXPECT_EQ(ui->violations() - before, p.message.empty() ? 0 : 1);
        // The label can still hold an earlier message, so its text is compared only when this pass
        // should have written one.
        if (!p.message.empty()) {
            EXPECT_EQ(text(ui->trafficViolation), p.message);
        }
        EXPECT_EQ(pc.isPlayerCrossing, p.crossingAfter);
        violations += p.message.empty() ? 0 : 1;
    }
    EXPECT_EQ(ui->violations(), violations);
}

TEST_F(HighwayScoreTest, TwoCollidersOfOneVehicleInAGateCountAsOnePassage) {
    junction().route1Enabled = false;
    auto& pc = scene->createObject("Truck").addComponent<PlayerController>();
    SceneObject& g = scene->createObject("Route1Gate");
    g.tag = "Route1";
    auto& c = g.addComponent<BoxCollider>(Vec3(10.0f, 5.0f, 1.0f));
    c.isTrigger = true;
    // Enter arrives twice before the first exit. Taken as two passages, the second would switch
    // isPlayerCrossing back to false, so the flag is checked along with the single violation.
    pc.onTriggerEnter(c); // the chassis
    pc.onTriggerEnter(c); // the load box
    pc.onTriggerExit(c);
    pc.onTriggerExit(c);
    EXPECT_EQ(ui->violations(), 1);
    EXPECT_TRUE(pc.isPlayerCrossing);
}

TEST(PlayerControllerIntervals, TrafficIsAskedForMoreOftenTheFasterThePlayerDrives) {
    // The pairs test both sides of the steps at 60, 100, 150 and 200. The limit itself belongs to
    // the slower band: 60 still gives 8 s, 61 gives 7 s.
    const std::pair<float, float> table[] = {{0.0f, 8.0f}, {60.0f, 8.0f}, {61.0f, 7.0f}, {100.0f, 7.0f}, {101.0f, 5.0f},
                                             {150.0f, 5.0f}, {151.0f, 3.5f}, {200.0f, 3.5f}, {201.0f, 3.0f}};
    for (const auto& [speed, interval] : table) EXPECT_FLOAT_EQ(PlayerController::intervalFor(speed), interval) << speed;
}

class RoadSetTest : public HighwayTest {
protected:
    RoadSetTest() {
        // Templates and location must be set before the manager is added, because after one frame
        // it already holds the start piece of that location.
        registerInfiniteTemplates(*engine);
        prefs->setString("InfiniteDriveLocation", "Forest");
        SceneObject& root = scene->createObject("Roads");
        manager = &root.addComponent<RoadsManager>();
        runFrames(1);
    }
    /// The straight-on exit of the newest piece, as the player drives into it.
    RoadsGenerator& exitOf(const Ref<SceneObject>& piece, const char* which = "StraightTrigger") {
        // Both lookups are dereferenced unchecked, so the piece must have a child of this name
        // that carries a RoadsGenerator.
        return *piece->findChild(which)->getComponent<RoadsGenerator>();
    }
    RoadsManager* manager = nullptr;
};

TEST_F(RoadSetTest, FreshSceneHoldsTheStartPieceAndSteadyDrivingKeepsTwo) {
    ASSERT_EQ(manager->RoadSetTemplateList.size(), 1u);
    EXPECT_EQ(manager->RoadSetTemplateList[0]->name, "RoadSet_Forest_0");
    Ref<SceneObject> start = manager->RoadSetTemplateList[0];
    // The first exit only adds a piece, because the start piece may still be under the player. The
    // second one adds another and drops the start piece, which gives three created but at most two
    // alive.
    exitOf(start).generate(0, 0);
    runFrames(1);
    EXPECT_EQ(manager->RoadSetTemplateList.size(), 2u);
    exitOf(manager->RoadSetTemplateList[1]).generate(1, 0);
    runFrames(1);
    EXPECT_EQ(manager->RoadSetTemplateList.size(), 2u);
    EXPECT_FALSE(start) << "the start piece is destroyed by the second exit";
    EXPECT_EQ(manager->piecesCreated(), 3);
    EXPECT_EQ(manager->piecesAliveMax(), 2);
}

TEST_F(RoadSetTest, JunctionsComeFourthAndThenEveryThird) {
    for (int i = 0; i < 12; ++i) {
        // Only pieces 0 to 2 are asked for, so an index of 4 in the record can come only from the
        // manager's own junction count.
        exitOf(manager->RoadSetTemplateList.back()).generate(i % 3, 0);
        runFrames(1);
        if (manager->createdIndexes().back() == 4) {
            EXPECT_EQ(manager->totalRoadsGeneratedForJunction, 1) << "right after a junction";
        }
    }
    const std::vector<int>& made = manager->createdIndexes();
    // The record leaves out the start piece, so piece n is at index n - 1. Of twelve pieces, 4, 7
    // and 10 must be junctions.
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(made[static_cast<size_t>(n - 1)] == 4, n >= 4 && (n - 4) % 3 == 0) << "piece " << n;
    EXPECT_LE(manager->piecesAliveMax(), 2);
}

TEST_F(RoadSetTest, ABendNeverFollowsABend) {
    exitOf(manager->RoadSetTemplateList.back()).generate(3, 0);
    runFrames(1);
    Ref<SceneObject> bend = manager->RoadSetTemplateList.back();
    ASSERT_TRUE(bend->getComponent<RoadTriggerController>()->IsThisCurveRoad);
    // Piece 3 is a bend and the last piece was one too, so the second argument is used instead.
    // The record therefore reads 3, 2.
    exitOf(bend).generate(3, 2);
    runFrames(1);
    EXPECT_EQ(manager->createdIndexes(), (std::vector<int>{3, 2}));
}

TEST_F(RoadSetTest, DrivingBackThroughTheOldestPieceReplacesTheNewest) {
    exitOf(manager->RoadSetTemplateList.back()).generate(0, 0);
    runFrames(1);
    Ref<SceneObject> oldest = manager->RoadSetTemplateList[0];
    Ref<SceneObject> newest = manager->RoadSetTemplateList[1];
    // Turning back swaps the newest piece without bringing the next junction closer, so the
    // counter has to be the same before and after.
    const int counter = manager->totalRoadsGeneratedForJunction;
    exitOf(oldest, "BackTrigger").generate(1, 0);
    runFrames(1);
    EXPECT_FALSE(newest);
    ASSERT_EQ(manager->RoadSetTemplateList.size(), 2u);
    EXPECT_EQ(manager->RoadSetTemplateList[0], oldest);
    EXPECT_EQ(manager->totalRoadsGeneratedForJunction, counter);
}

TEST_F(RoadSetTest, TheOldestPieceIsDestroyedWithItsTraffic) {
    Ref<SceneObject> start = manager->RoadSetTemplateList[0];
    SceneObject* cars = start->findChild("Cars");
    ASSERT_NE(cars, nullptr);
    // The car is made a child of the piece's Cars object, which ties its lifetime to the piece.
    Ref<SceneObject> car = engine->templates().instantiate("VehicleTemplates/veh12", start->transform().position(), kIdentityRotation, cars);
    ASSERT_TRUE(car);
    exitOf(start).generate(0, 0);
    runFrames(1);
    // After one exit the start piece is the older of two and still alive, so its traffic must be
    // too; the next exit removes both together.
    EXPECT_TRUE(car);
    exitOf(manager->RoadSetTemplateList.back()).generate(0, 0);
    runFrames(1);
    EXPECT_FALSE(start);
    EXPECT_FALSE(car);
}

TEST_F(RoadSetTest, EveryEnvironmentHasItsStartAndFivePieces) {
    // Templates are found by a name put together at run time, so a missing one would show only
    // when a drive asked for it. Road pieces are numbered from 0 to 4, vehicles from 1 to 16.
    for (const char* env : {"Desert", "Forest", "City", "Snow"}) {
        EXPECT_TRUE(engine->templates().has(std::string("RoadSetsTemplates/") + env + "/RoadSetStart")) << env;
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(engine->templates().has(std::string("RoadSetsTemplates/") + env + "/RoadSet" + std::to_string(i)));
    }
    for (int i = 1; i <= 16; ++i) EXPECT_TRUE(engine->templates().has("VehicleTemplates/veh" + std::to_string(i))) << i;
}

} // namespace
} // namespace hh::test
