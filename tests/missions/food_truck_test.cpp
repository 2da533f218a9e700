// Food stalls served in order with the deliver button, and the choice of customer.
#include "missions/citizen_selector.h"
#include "missions/food_level_controller.h"
#include "missions/food_truck_checkpoint.h"
#include "missions_fixture.h"

#include "platform/anim/animator.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/paths/waypoint_list.h"
#include "platform/physics/collider.h"

namespace hh::test {
namespace {

// Drives a player truck to two food stalls that are served in list order, and checks what a stop
// does to the truck, the customer, the camera, the button and the parcel. The fixture builds the
// stalls and hands them to the level; a test then arrives at a stall, waits and calls DeliverFood.
// The waits matter, because the pull-in, the button's offer and the parcel's trip take time. The
// last test needs no truck: it builds small engines of its own and checks that one candidate is
// chosen as the customer.
class FoodTruckTest : public MissionTest {
protected:
    // The pointers lead to objects the scene owns. afterDelivery stays 0 unless the test calls
    // wireAfterDelivery first.
    struct Stall {
        FoodTruckCheckpoint* stall;
        SceneObject* customer;
        WaypointList* come;
        WaypointList* go;
        int afterDelivery = 0;
    };

    // The level and the stalls are created after the truck has settled, and the closing frame runs
    // once stalls and button are in place, so the level does not run its first frame half wired.
    FoodTruckTest() : truck(playerTruck()) {
        settle(truck);
        level = &scene->createObject("FoodLevel").addComponent<FoodLevelController>();
        // Stall 0 stands at z = 30 and stall 1 at z = 30 + 40 = 70. Their 8 m triggers cover 26 to
        // 34 and 66 to 74, so they never overlap.
        for (int i = 0; i < 2; ++i) stalls.push_back(makeStall(i, Vec3(0.0f, 0.0f, 30.0f + 40.0f * static_cast<float>(i))));
        level->deliverButton = panelObject("DeliverButton");
        runFrames(1);
    }

    Stall makeStall(int i, const Vec3& at) {
        const std::string n = "Stall" + std::to_string(i);
        SceneObject& o = scene->createObject(n);
        // A yaw of 90 degrees gives the serving pose a heading that the pull-in test can measure
        // on the truck.
        o.transform().setPositionAndRotation(at, eulerToQuat({0.0f, 90.0f, 0.0f}));
        auto& trigger = o.addComponent<BoxCollider>(Vec3(8.0f, 4.0f, 8.0f));
        trigger.isTrigger = true;
        auto& stall = o.addComponent<FoodTruckCheckpoint>();
        stall.cam = scene->createObject(n + "Cam").addComponent<VirtualCamera>();
        SceneObject& customer = scene->createObject(n + "Customer");
        // The customer starts 10 m to the side. The come route ends 4 m from the stall and the go
        // route 30 m from it, so coming and leaving run in opposite directions.
        customer.transform().setPosition(at + Vec3(10.0f, 0.0f, 0.0f));
        auto& anim = customer.addComponent<Animator>();
        anim.addState("Idle");
        anim.addState("Walk");
        anim.addTriggerTransition("Walk", "Walk");
        auto& walker = customer.addComponent<WaypointFollower>();
        // Switched off so that the customer stands still until the stall starts the walk; the
        // tests read this flag to see that it did.
        walker.setEnabled(false);
        stall.citizensTransform = customer.transform();
        auto& come = scene->createObject(n + "Come").addComponent<WaypointList>();
        come.positions = {at + Vec3(4.0f, 0.0f, 0.0f)};
        auto& go = scene->createObject(n + "Go").addComponent<WaypointList>();
        go.positions = {at + Vec3(30.0f, 0.0f, 0.0f)};
        stall.comeWaypoint = come;
        stall.goWaypoint = go;
        SceneObject& food = scene->createObject(n + "Food");
        food.transform().setPosition(at + Vec3(1.0f, 1.0f, 0.0f));
        food.setActive(false);
        stall.food = food;
        // The order of this list is the order of service, so stall 0 has to be pushed first.
        level->foodcheckpoints.push_back(stall);
        Stall s{&stall, &customer, &come, &go};
        return s;
    }

    void wireAfterDelivery() {
        // Each callback keeps a reference to its element of stalls, so the vector must not grow or
        // be reordered after this call.
        for (Stall& s : stalls) s.stall->toDoAfterDelivery.add([&s] { ++s.afterDelivery; });
    }

    /// Drives the truck into a stall's volume by moving it there.
    void arriveAt(const Stall& s) {
        // The truck lands 1 m short of the stall's centre, which leaves the pull-in a distance to
        // close. The 0.1 s that follows gives the physics steps time to report the trigger.
        truck.transform().setPosition(s.stall->transform().position() + Vec3(0.0f, 0.5f, -1.0f));
        runSeconds(0.1);
    }

    VehicleController& truck;
    FoodLevelController* level = nullptr;
    std::vector<Stall> stalls;
};

TEST_F(FoodTruckTest, OnlyTheNextStallTakesTheTruck) {
    arriveAt(stalls[1]);
    EXPECT_FALSE(stalls[1].stall->isServing());
    EXPECT_FALSE(level->canDeliver());
    arriveAt(stalls[0]);
    EXPECT_TRUE(stalls[0].stall->isServing());
}

TEST_F(FoodTruckTest, TheTruckIsPulledIntoServingPositionAndTheCustomerWalksUp) {
    arriveAt(stalls[0]);
    EXPECT_FALSE(stalls[0].stall->isOpen()) << "a stall is served once: its trigger is off";
    // Arriving at stall 0 does not open stall 1; the next stall is still shut while this one is
    // being served.
    EXPECT_TRUE(stalls[1].stall->isOpen() == false);
    EXPECT_EQ(stalls[0].stall->cam->priority, 200);
    EXPECT_TRUE(stalls[0].customer->getComponent<WaypointFollower>()->enabled());
    EXPECT_TRUE(stalls[0].customer->getComponent<Animator>()->isInState("Walk"));
    runSeconds(1.2);
    // Height is left out of the distance. The truck began 1 m off along z, so a result under 0.3 m
    // shows that it was moved.
    const Vec3 d = truck.transform().position() - stalls[0].stall->transform().position();
    EXPECT_LT(glm::length(Vec3(d.x, 0.0f, d.z)), 0.3f);
    EXPECT_NEAR(yawOf(truck.transform().forward()), 90.0f, 2.0f);
    EXPECT_TRUE(level->deliverButton->activeSelf());
}

TEST_F(FoodTruckTest, EnteringAServedStallAgainDoesNothing) {
    arriveAt(stalls[0]);
    runSeconds(1.2);
    level->DeliverFood();
    runSeconds(2.0);
    // The truck has to leave the volume first, or the second arrival would not be a new entry.
    truck.transform().setPosition(Vec3(0.0f, 0.5f, -20.0f));
    runSeconds(0.2);
    // 5 is a marker value: serving the stall again would put the priority back to 200.
    stalls[0].stall->cam->priority = 5;
    arriveAt(stalls[0]);
    EXPECT_EQ(stalls[0].stall->cam->priority, 5);
    EXPECT_FALSE(stalls[0].stall->isServing());
    EXPECT_FALSE(level->canDeliver());
}

TEST_F(FoodTruckTest, TheButtonIsOfferedOncePerStallAndAPressBeyondTheLastIsIgnored) {
    wireAfterDelivery();
    EXPECT_FALSE(level->deliverButton->activeSelf());
    level->DeliverFood(); // no stall being served
    EXPECT_EQ(level->delivered(), 0);
    for (int i = 0; i < 2; ++i) {
        arriveAt(stalls[static_cast<std::size_t>(i)]);
        runSeconds(1.2);
        level->DeliverFood();
        level->DeliverFood(); // the second press of the same stop
        runFrames(1);
        EXPECT_EQ(level->delivered(), i + 1);
        EXPECT_FALSE(level->deliverButton->activeSelf());
    }
    // The parcel needs 1.5 s, so 2 s lets the second stall's callback run before the counts are
    // read.
    runSeconds(2.0);
    level->DeliverFood();
    EXPECT_EQ(level->delivered(), 2);
    EXPECT_EQ(stalls[0].afterDelivery, 1);
    EXPECT_EQ(stalls[1].afterDelivery, 1);
}

TEST_F(FoodTruckTest, TheCustomerLeavesAsTheParcelArrivesOneAndAHalfSecondsLaterEvenWhilePaused) {
    wireAfterDelivery();
    arriveAt(stalls[0]);
    runSeconds(3.0); // the customer has come up
    level->DeliverFood();
    EXPECT_TRUE(stalls[0].stall->food->activeSelf());
    // Time is stopped after the press. The callback is still due at 1.5 s of real time: not at 1.4
    // s, but at 1.4 + 0.2 = 1.6 s.
    engine->time().setTimeScale(0.0f);
    runSeconds(1.4);
    EXPECT_EQ(stalls[0].afterDelivery, 0);
    runSeconds(0.2);
    EXPECT_EQ(stalls[0].afterDelivery, 1);
    auto* walker = stalls[0].customer->getComponent<WaypointFollower>();
    EXPECT_EQ(walker->waypointList.get(), stalls[0].go);
    EXPECT_TRUE(walker->enabled());
    EXPECT_FALSE(stalls[0].stall->food->activeSelf());
}

TEST(CitizenSelectorCases, ASingleCandidateIsAlwaysChosenAndOnlyTheChosenOneShows) {
    for (int candidates : {1, 3}) {
        for (int run = 0; run < 6; ++run) {
            // The six runs build their engines from the numbers 1 to 6, and the checks hold
            // whichever candidate is picked.
            Engine engine(static_cast<std::uint64_t>(run + 1));
            engine.scenes().registerScene(0, "t", [&](Scene& s) {
                auto& stall = s.createObject("Stall").addComponent<FoodTruckCheckpoint>();
                auto& sel = s.createObject("Selector").addComponent<CitizenSelector>();
                for (int i = 0; i < candidates; ++i) sel.citizens.push_back(s.createObject("Citizen" + std::to_string(i)));
                sel.citizenReferenceToGiveTo = stall;
            });
            Scene& s = *engine.scenes().loadScene(0);
            engine.runFrame(kFrame);
            auto* stall = engine.findObjectOfType<FoodTruckCheckpoint>();
            ASSERT_TRUE(stall->citizensTransform);
            int shown = 0;
            for (int i = 0; i < candidates; ++i) {
                SceneObject* c = s.find("Citizen" + std::to_string(i));
                // activeSelf adds 0 or 1, so the sum is the number of visible candidates.
                shown += c->activeSelf();
                if (c->activeSelf()) {
                    EXPECT_EQ(&c->transform(), stall->citizensTransform.get());
                }
            }
            EXPECT_EQ(shown, 1);
            if (candidates == 1) {
                EXPECT_EQ(stall->citizensTransform->sceneObject().name, "Citizen0");
            }
        }
    }
}

} // namespace
} // namespace hh::test
