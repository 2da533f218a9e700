// Fuel sharing (the hose between two trucks) and refuelling at tanks.
#include "missions/fill_tank_controller.h"
#include "missions/fuel_sharing_controller.h"
#include "missions/refuel_canvas.h"
#include "missions_fixture.h"

#include "events/event_trigg_button.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/paths/waypoint_list.h"

namespace hh::test {
namespace {

// Checks two fuel missions: a hose that breaks when two trucks drift too far apart, and tanks that
// fill while a button is held. In the hose tests the player's truck is held still and the other
// truck is placed by hand or follows its route, while a bar shows the slack that is left. In the
// tank tests one panel, button and bar are shared by the tanks, and a tank reacts to the button
// after Initiate has been called on it. Both depend on elapsed time, so most checks come in pairs
// just before and just after a moment.
class FuelSharingTest : public MissionTest {
protected:
    FuelSharingTest() : player(playerTruck()) {
        settle(player);
        player.rigidBody()->setKinematic(true); // held where the test puts it
        SceneObject& friendly = scene->createObject("FriendlyTruck");
        // 10 m apart with a limit of 30 m: the mission starts with two thirds of the slack left.
        friendly.transform().setPosition(player.transform().position() + Vec3(0.0f, 0.0f, 10.0f));
        auto& route = scene->createObject("Route").addComponent<WaypointList>();
        route.positions = {friendly.transform().position() + Vec3(0.0f, 0.0f, 500.0f)};
        auto& follower = friendly.addComponent<WaypointFollower>();
        follower.waypointList = route;
        follower.movementSpeed = 8.0f;
        // The truck must not drive off by itself; StartTheLine leads to this follower being
        // switched on.
        follower.setEnabled(false);
        walker = &follower;

        SceneObject& host = scene->createObject("FuelSharing");
        hose = &host.addComponent<FuelSharingController>();
        hose->maxAllowedDistance = 30.0f;
        hose->friendlyTruck = friendly.transform();
        hose->playerCubeEnd = scene->createObject("PlayerCubeEnd");
        hose->friendlyTruckCube = scene->createObject("FriendlyTruckCube");
        hose->spline = scene->createObject("Hose");
        SceneObject& holder = panelObject("DistanceBarHolder");
        holder.setActive(false);
        hose->distanceBarHolder = holder;
        SceneObject& barObject = panelObject("DistanceBar", &holder);
        bar = &barObject.addComponent<Image>();
        bar->type = Image::Type::Filled;
        hose->distanceBar = *bar;
        SceneObject& fx = scene->createObject("Explosion");
        fx.setActive(false);
        hose->explosion = fx;
        hose->toDoOnDistanceCrossed.add([this] { ++crossed; });
    }

    /// Puts the friendly truck `d` metres ahead of the player and runs one frame.
    void standApart(float d) {
        hose->friendlyTruck->setPosition(player.transform().position() + Vec3(0.0f, 0.0f, d));
        runFrames(1);
    }

    VehicleController& player;
    FuelSharingController* hose = nullptr;
    WaypointFollower* walker = nullptr;
    Image* bar = nullptr;
    int crossed = 0;
};

TEST_F(FuelSharingTest, TheHoseEndJoinsThePlayerAndTheBarAppearsAfterAQuarterSecond) {
    // 0.2 s and 0.3 s enclose the quarter second after which measuring starts.
    runSeconds(0.2);
    EXPECT_FALSE(hose->isMeasuring());
    EXPECT_FALSE(hose->distanceBarHolder->activeSelf());
    runSeconds(0.1);
    EXPECT_TRUE(hose->isMeasuring());
    EXPECT_TRUE(hose->distanceBarHolder->activeSelf());
    EXPECT_EQ(hose->playerCubeEnd->transform().parent(), &player.transform());
    EXPECT_EQ(hose->playerTruck.get(), &player.transform());
    EXPECT_NEAR(bar->fillAmount, (30.0f - 10.0f) / 30.0f, 0.02f);
}

// One distance in metres, the bar fill expected there, and whether the hose is broken afterwards.
struct SlackCase {
    float apart;
    float bar;
    bool breaks;
};

TEST_F(FuelSharingTest, TheBarShowsTheSlackLeftAndTheHoseBreaksAtTheLimit) {
    // Without this wait measuring would not have begun, and the bar would not follow the distances
    // below.
    runSeconds(0.3);
    const SlackCase cases[] = {
        {0.0f, 1.0f, false},     // only trucks at one point show full slack
        {15.0f, 0.5f, false},
        {29.9f, 0.1f / 30.0f, false},
        {30.0f, 0.0f, true},     // exactly the limit breaks it
    };
    // The distances rise and the breaking one comes last, because a broken hose stays broken. At
    // 15 m the bar reads (30 - 15) / 30 = 0.5.
    for (const SlackCase& c : cases) {
        SCOPED_TRACE(c.apart);
        standApart(c.apart);
        EXPECT_NEAR(bar->fillAmount, c.bar, 1e-3f);
        EXPECT_LE(bar->fillAmount, 1.0f);
        EXPECT_EQ(hose->isGameOver(), c.breaks);
        EXPECT_EQ(crossed, c.breaks ? 1 : 0);
    }
}

TEST_F(FuelSharingTest, TheHoseBreaksOnceAndExplodesOnThePlayersTruck) {
    runSeconds(0.3);
    standApart(45.0f);
    // Moving still farther away after the break must not run the callbacks a second time.
    standApart(80.0f);
    runSeconds(3.0);
    EXPECT_EQ(crossed, 1);
    EXPECT_TRUE(hose->explosion->activeSelf());
    EXPECT_EQ(hose->explosion->transform().parent(), &player.transform());
    EXPECT_FALSE(hose->playerCubeEnd->activeSelf());
    EXPECT_FALSE(hose->friendlyTruckCube->activeSelf());
    EXPECT_FALSE(hose->spline->activeSelf());
    // At 45 m the plain formula gives (30 - 45) / 30 = -0.5, but the bar has to end at 0.
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
}

TEST_F(FuelSharingTest, NothingBreaksBeforeMeasuringStarts) {
    // 200 m is far beyond the limit from the first frame, yet the break waits until measuring
    // starts between 0.2 s and 0.3 s.
    hose->friendlyTruck->setPosition(player.transform().position() + Vec3(0.0f, 0.0f, 200.0f));
    runSeconds(0.2);
    EXPECT_FALSE(hose->isGameOver());
    runSeconds(0.1);
    EXPECT_TRUE(hose->isGameOver());
    EXPECT_EQ(crossed, 1);
}

TEST_F(FuelSharingTest, ABarLeftEmptyInTheSceneBreaksAtOnce) {
    // The break follows the bar's fill and not the distance: after one frame measuring has not
    // started and the trucks are 10 m apart, yet an empty bar ends the mission. A scene's bar must
    // therefore start above 0.
    bar->fillAmount = 0.0f;
    runFrames(1);
    EXPECT_TRUE(hose->isGameOver());
    EXPECT_EQ(crossed, 1);
}

TEST_F(FuelSharingTest, TheFriendlyTruckSetsOffAfterTheHoseEndReachesItAlsoWhilePaused) {
    runSeconds(0.3);
    hose->StartTheLine();
    hose->StartTheLine(); // a second call changes nothing
    // The hose end needs about a second to reach the truck and is then parented to it. The truck
    // waits a little longer before it drives, and that second wait also runs while time is
    // stopped.
    runSeconds(1.05);
    EXPECT_EQ(hose->friendlyTruckCube->transform().parent(), hose->friendlyTruck.get());
    EXPECT_FALSE(walker->enabled());
    runRealSecondsPaused(0.5);
    EXPECT_TRUE(walker->enabled());
}

TEST_F(FuelSharingTest, AFollowerInsideTheSlackKeepsTheHoseAndARemovedHoseCannotBreak) {
    runSeconds(0.3);
    hose->StartTheLine();
    // The player keeps 12 m behind the moving truck.
    for (int i = 0; i < 5 * 60; ++i) {
        // The player is placed before each frame, so the truck gains at most one frame's travel, 8
        // / 60 = 0.13 m, on the 12 m gap. The slack stays near 0.6.
        player.transform().setPosition(hose->friendlyTruck->position() - Vec3(0.0f, 0.0f, 12.0f));
        runFrames(1);
    }
    EXPECT_FALSE(hose->isGameOver());
    // The truck began near z = 10, so passing 20 proves that it really drove and that the gap was
    // not kept by two parked trucks.
    EXPECT_GT(hose->friendlyTruck->position().z, 20.0f);
    hose->DisablePipe();
    // 100 m would break a connected hose at once; after DisablePipe it must have no effect.
    standApart(100.0f);
    runSeconds(1.0);
    EXPECT_FALSE(hose->isGameOver());
    EXPECT_EQ(crossed, 0);
    EXPECT_FALSE(hose->distanceBarHolder->activeSelf());
}

class RefuelTest : public MissionTest {
protected:
    // The bar starts at 0 here, since filling counts upwards, and the panel starts hidden so that
    // Initiate can be seen to open it. The last frame lets the components start before a test uses
    // them.
    RefuelTest() {
        SceneObject& panel = panelObject("RefuelPanel");
        panel.setActive(false);
        canvas = &scene->createObject("RefuelCanvas").addComponent<RefuelCanvas>();
        canvas->controllerCanvas = panel;
        SceneObject& b = panelObject("RefuelButton", &panel);
        b.addComponent<Image>();
        button = &b.addComponent<EventTriggButton>();
        canvas->refuelButton = *button;
        SceneObject& barObject = panelObject("RefuelBar", &panel);
        bar = &barObject.addComponent<Image>();
        bar->type = Image::Type::Filled;
        bar->fillAmount = 0.0f;
        canvas->refuelProgressBar = *bar;
        tank = makeTank("Tank1");
        runFrames(1);
    }
    // A multiplier of 0.5 fills half the bar for each second of holding. The tanks share the
    // completed counter, and the returned pointer belongs to the scene. Run a frame before calling
    // Initiate on a new tank.
    FillTankController* makeTank(const std::string& name) {
        SceneObject& t = scene->createObject(name);
        auto& c = t.addComponent<FillTankController>();
        c.controllerCanvas = *canvas;
        c.multiplier = 0.5f;
        SceneObject& stream = scene->createObject(name + "Stream", &t);
        stream.setActive(false);
        c.fillingVFX = stream;
        c.onCompleteFilling.add([this] { ++completed; });
        return &c;
    }
    // Looks at the first tank only, not at one made later in a test.
    bool streaming() const { return tank->fillingVFX->activeSelf(); }

    RefuelCanvas* canvas = nullptr;
    EventTriggButton* button = nullptr;
    Image* bar = nullptr;
    FillTankController* tank = nullptr;
    int completed = 0;
};

TEST_F(RefuelTest, TheButtonDoesNothingBeforeThePlayerArrives) {
    button->press();
    runSeconds(1.0);
    button->release();
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
    EXPECT_FALSE(canvas->controllerCanvas->activeSelf());
}

TEST_F(RefuelTest, ReleasingStopsTheBarAndTheStreamAndPressingAgainCarriesOn) {
    tank->Initiate();
    EXPECT_TRUE(canvas->controllerCanvas->activeSelf());
    button->press();
    runSeconds(1.0);
    EXPECT_NEAR(bar->fillAmount, 0.5f, 0.02f);
    EXPECT_TRUE(streaming());
    button->release();
    runFrames(1);
    EXPECT_FALSE(streaming());
    // The level is saved after the release has taken effect, so the 2 s wait shows that the bar
    // neither rises nor drains by itself.
    const float kept = bar->fillAmount;
    runSeconds(2.0);
    EXPECT_FLOAT_EQ(bar->fillAmount, kept);
    EXPECT_EQ(completed, 0);
    button->press();
    runSeconds(0.5);
    // The bar goes on from the kept level, 0.5 + 0.25 = 0.75, which is still below the 0.95 that
    // completes a tank.
    EXPECT_NEAR(bar->fillAmount, kept + 0.25f, 0.02f);
    EXPECT_EQ(completed, 0);
}

TEST_F(RefuelTest, HoldingUntilTheBarReaches95PercentFillsTheTankAndClosesThePanel) {
    tank->Initiate();
    button->press();
    // 0.95 / 0.5 = 1.9 s of holding.
    runSeconds(1.85);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(canvas->controllerCanvas->activeSelf());
    // 1.85 s of holding gives 0.925 and 1.95 s gives 0.975, so the two checks lie on either side
    // of 0.95.
    runSeconds(0.1);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(tank->isComplete());
    EXPECT_FALSE(canvas->controllerCanvas->activeSelf());
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
    EXPECT_FALSE(streaming());
    // The button is still held down here; a finished tank must not start filling or complete
    // again.
    runSeconds(1.0);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(streaming());
}

TEST_F(RefuelTest, TheNextTankStartsFromAnEmptyBarAndTheFirstNoLongerHearsTheButton) {
    tank->Initiate();
    button->press();
    // 2 s is past the 1.9 s needed, so the first tank is finished before the second is created.
    runSeconds(2.0);
    button->release();
    ASSERT_EQ(completed, 1);
    FillTankController* second = makeTank("Tank2");
    runFrames(1);
    second->Initiate();
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
    button->press();
    runSeconds(1.0);
    EXPECT_TRUE(second->isFilling);
    EXPECT_FALSE(tank->isFilling);
    // Half a bar after 1 s means that one tank feeds it; if the first still listened, it would
    // fill twice as fast.
    EXPECT_NEAR(bar->fillAmount, 0.5f, 0.02f);
}

} // namespace
} // namespace hh::test
