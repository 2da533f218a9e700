// The transporter's loading panel and slots: which guide tracks and deck buttons show after each
// operation, the forklift variant, arming and using a slot, and completing on the final slot only.
#include "fixtures/vehicle_fixture.h"
#include "missions/car_transporter_controller.h"
#include "missions/car_transporter_pickup.h"
#include "missions/car_transporter_two_controller.h"
#include "missions/transporter_rig.h"
#include "platform/tween/tween_system.h"

#include <functional>
#include <map>

namespace hh::test {
namespace {

// Builds a transporter out of bare scene objects and runs its loading operations and car slots
// against them. SetUp puts a decks-only controller and one with doors on the same root and wires
// both to one rig, panel, HUD, button set and guide set, so a change made through either shows in
// the same objects. Tests call an operation and read the outcome through visibleGuides(),
// deckButtons() or callback counters. The slot tests add trigger volumes and cars, and follow a
// car from entering a slot to completing a controller.
class CarTransporterTest : public VehicleTest {
protected:
    void SetUp() override {
        engine->addSystem<TweenSystem>(*engine);
        scene = &groundScene();
        SceneObject& root = scene->createObject("Transporter");
        rig = &root.addComponent<TransporterRig>();
        canvas = &scene->createObject("Panel");
        canvas->setActive(false);
        hud = &scene->createObject("Hud");
        hud->setActive(false);
        for (const char* n : {"OpenTop", "CloseTop", "OpenBottom", "CloseBottom", "OpenDoor", "CloseDoor"})
            buttons[n] = &scene->createObject(std::string(n) + "Button");
        for (int car = 0; car < 3; ++car)
            for (int i = 0; i < 2; ++i) {
                SceneObject& g = scene->createObject("Guide" + std::to_string(car + 1) + std::to_string(i));
                g.setActive(false);
                guides[car].push_back(&g);
            }
        first = &root.addComponent<CarTransporterController>();
        wire(*first);
        second = &root.addComponent<CarTransporterTwoController>();
        wire(*second);
        second->openDoorButton = buttons["OpenDoor"];
        second->closeDoorButton = buttons["CloseDoor"];
    }
    // Takes the base type so both controllers get the same references. The guides are appended to
    // the track arrays, so call it once per controller, after the guides exist; a second call
    // would list each guide twice.
    void wire(TransporterLoading& c) {
        c.animatorController = *rig;
        c.OpenTopButton = buttons["OpenTop"];
        c.CloseTopButton = buttons["CloseTop"];
        c.OpenBottomButton = buttons["OpenBottom"];
        c.CloseBottomButton = buttons["CloseBottom"];
        for (int car = 0; car < 3; ++car) {
            auto& arr = car == 0 ? c.car1Tracks : car == 1 ? c.car2Tracks : c.car3Tracks;
            for (SceneObject* g : guides[car]) arr.emplace_back(*g);
        }
        c.controllerCanvas = *canvas;
        c.hudObject = *hud;
    }
    /// Which cars' guides show: "1", "3", "" ...
    std::string visibleGuides() const {
        std::string out;
        for (int car = 0; car < 3; ++car) {
            // A car's number appears only if both its guides are on. If just one of car 2's guides
            // is on, it adds "?", which no expected value contains; with both on it adds "2", and
            // with neither, nothing.
            bool all = true, any = false;
            for (SceneObject* g : guides[car]) {
                all = all && g->activeSelf();
                any = any || g->activeSelf();
            }
            if (any) out += all ? std::to_string(car + 1) : "?";
        }
        return out;
    }
    /// The deck buttons on show, as "OT CT OB CB" with '-' for hidden ones.
    std::string deckButtons() {
        std::string out;
        // The order comes from this list, since the map would iterate alphabetically. With only
        // CloseTop on show the result is "-1--".
        for (const char* n : {"OpenTop", "CloseTop", "OpenBottom", "CloseBottom"}) out += buttons[n]->activeSelf() ? "1" : "-";
        return out;
    }

    Scene* scene = nullptr;
    TransporterRig* rig = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* hud = nullptr;
    std::map<std::string, SceneObject*> buttons;
    std::vector<SceneObject*> guides[3];
    CarTransporterController* first = nullptr;
    CarTransporterTwoController* second = nullptr;
};

// One operation and the guides expected after it. The callback gets both controllers and picks one
// by the flag; where bothKinds is false it ignores the flag and calls the one with doors.
struct GuideCase {
    const char* name;
    std::function<void(CarTransporterController&, CarTransporterTwoController&, bool useSecond)> op;
    bool bothKinds;
    const char* visible;
};

TEST_F(CarTransporterTest, EachOperationLeavesTheGuidesOfItsCarOnShow) {
    const std::vector<GuideCase> cases = {
        {"Inititate", [](auto& a, auto& b, bool s) { s ? b.Inititate() : a.Inititate(); }, true, ""},
        {"TopButton open", [](auto& a, auto& b, bool s) { s ? b.TopButton(true) : a.TopButton(true); }, true, "1"},
        {"TopButton close", [](auto& a, auto& b, bool s) { s ? b.TopButton(false) : a.TopButton(false); }, true, "2"},
        {"EnableSecondCarTracks", [](auto& a, auto& b, bool s) { s ? b.EnableSecondCarTracks() : a.EnableSecondCarTracks(); }, true, "2"},
        {"BottomButton open", [](auto& a, auto& b, bool s) { s ? b.BottomButton(true) : a.BottomButton(true); }, true, "3"},
        {"BottomButton close", [](auto& a, auto& b, bool s) { s ? b.BottomButton(false) : a.BottomButton(false); }, true, ""},
        {"ShowTracksTwo", [](auto&, auto& b, bool) { b.ShowTracksTwo(); }, false, "2"},
        {"ShowTracksThree", [](auto&, auto& b, bool) { b.ShowTracksThree(); }, false, "3"},
        {"OpenDoors", [](auto&, auto& b, bool) { b.OpenDoors(); }, false, "1"},
        {"CloseDoors", [](auto&, auto& b, bool) { b.CloseDoors(); }, false, ""},
    };
    for (const bool useSecond : {false, true}) {
        for (const GuideCase& c : cases) {
            // Without this skip the door-only operations would run on the second controller once
            // more and be reported as decks only. Six cases remain for the first kind; all ten run
            // for the second.
            if (!useSecond && !c.bothKinds) continue;
            // Start from the second car's guides, so that "unchanged" and "none" tell apart.
            for (int car = 0; car < 3; ++car)
                for (SceneObject* g : guides[car]) g->setActive(car == 1);
            c.op(*first, *second, useSecond);
            EXPECT_EQ(visibleGuides(), c.visible) << c.name << (useSecond ? " (with doors)" : " (decks only)");
        }
    }
}

TEST_F(CarTransporterTest, TheDeckButtonsFollowTheStateAndTheRampsMove) {
    const struct {
        TransporterState state;
        const char* buttons;
    } table[] = {
        {TransporterState::OpenTop, "-1--"},
        {TransporterState::CloseTop, "--1-"},
        {TransporterState::OpenBottom, "---1"},
        {TransporterState::CloseBottom, "1-1-"},
    };
    for (const auto& row : table) {
        for (auto& [n, b] : buttons) b->setActive(true);
        first->ChangeState(row.state);
        EXPECT_EQ(deckButtons(), row.buttons) << transporterStateName(row.state);
        EXPECT_EQ(rig->triggers().back(), transporterStateName(row.state));
    }
    for (auto& [n, b] : buttons) b->setActive(true);
    first->isForForklift = true;
    // The same state gave "--1-" above. Here both top buttons still go, but CloseBottom, switched
    // on beforehand, stays on.
    first->ChangeState(TransporterState::CloseTop);
    EXPECT_EQ(deckButtons(), "--11") << "the forklift variant leaves the bottom buttons as they were";
    // Tries the opposite start value: OpenBottom stays hidden, so the variant does not switch the
    // bottom buttons on either.
    buttons["OpenBottom"]->setActive(false);
    first->ChangeState(TransporterState::CloseTop);
    EXPECT_EQ(deckButtons(), "---1");
}

TEST_F(CarTransporterTest, WithoutTracksTheFirstKindNeverTouchesTheGuides) {
    first->showTracks = false;
    // Turned on by hand, so that hiding these guides or showing another car's during the five
    // calls would change the result from "2".
    guides[1][0]->setActive(true);
    guides[1][1]->setActive(true);
    first->Inititate();
    first->TopButton(true);
    first->BottomButton(true);
    first->BottomButton(false);
    first->EnableSecondCarTracks();
    EXPECT_EQ(visibleGuides(), "2");
    EXPECT_EQ(deckButtons(), "1-1-") << "the buttons still follow the state";
}

TEST_F(CarTransporterTest, TheOperationRunsItsCallbacksOnceAndTheHudComesInRealTime) {
    int started = 0, completed = 0;
    first->onStartOp.add([&] { ++started; });
    first->onCompleteOp.add([&] { ++completed; });
    first->Inititate();
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_EQ(started, 1);
    first->CompletedOp();
    first->CompletedOp();
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_EQ(completed, 1);
    engine->time().setTimeScale(0.0f);
    // The two waits bracket the one-second delay: still hidden after 0.9 seconds, shown by 1.1.
    // With the time scale at zero, a delay counted in scaled time would never run out.
    first->EnableHUDInTime(1.0f);
    runSeconds(0.9);
    EXPECT_FALSE(hud->activeSelf());
    runSeconds(0.2);
    EXPECT_TRUE(hud->activeSelf()) << "shown while the game is paused";
}

/// Slots with cars driven into them.
class TransporterSlotTest : public CarTransporterTest {
protected:
    // The slot is left inactive, so a test has to call EnableSelf() before driving a car in. It
    // reports to the decks-only controller unless the test replaces that reference.
    CarTransporterPickup& slot(const std::string& name, const Vec3& at, bool final) {
        SceneObject& o = scene->createObject(name);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>(Vec3(3.0f, 2.0f, 3.0f), Vec3(0.0f, 1.0f, 0.0f)).isTrigger = true;
        auto& p = o.addComponent<CarTransporterPickup>();
        p.controller = *first;
        p.isFinalOne = final;
        o.setActive(false);
        return p;
    }
    // Cuts the bus spec down to car size; the front axle at 1.3 and a wheelbase of 2.5 put the
    // rear axle at -1.2. The tag matters because a slot takes only vehicles tagged as the
    // player's.
    VehicleController& car(const std::string& name, const Vec3& at, const std::string& tag = "Player") {
        VehicleSpec s = busSpec();
        s.name = name;
        s.tag = tag;
        s.length = 4.0f;
        s.wheelbase = 2.5f;
        s.frontAxleZ = 1.3f;
        s.mass = 1200.0f;
        s.height = 1.5f;
        return spawn(*scene, s, at);
    }
    /// Puts the car in the slot's volume, or well away from it.
    void place(VehicleController& c, const Vec3& at) {
        // Moving the transform is not enough by itself: the simulation has to run for the trigger
        // to notice that the car came in or left.
        c.transform().setPosition(at);
        runSeconds(0.3);
    }
};

TEST_F(TransporterSlotTest, ASlotTakesTheFirstPlayerCarThatEntersAfterItIsArmed) {
    CarTransporterPickup& s = slot("Slot", {0.0f, 0.0f, 0.0f}, false);
    VehicleController& early = car("Early", {20.0f, 0.0f, 0.0f});
    VehicleController& traffic = car("Traffic", {-20.0f, 0.0f, 0.0f}, "Traffic");
    VehicleController& later = car("Later", {40.0f, 0.0f, 0.0f});
    int picked = 0, afterASecond = 0;
    s.onPickup.add([&] { ++picked; });
    s.onPickupAfer1sec.add([&] { ++afterASecond; });
    s.EnableSelf();
    // Enters straight after EnableSelf(), while the slot is still arming. The next wait brings the
    // total to 2.8 seconds, by which time canPickCar is set; the other slot tests wait 2.1 seconds
    // before driving in.
    place(early, {0.0f, 0.0f, 0.0f});
    runSeconds(2.5);
    EXPECT_TRUE(s.canPickCar);
    EXPECT_EQ(s.car(), nullptr) << "a car standing in the slot while it armed is not taken";
    place(traffic, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(s.car(), nullptr) << "only the player's cars";
    // The slot reacts to a car entering, not to one standing inside, so this car has to leave and
    // come back. The traffic car is moved out too, leaving the volume empty for that entry.
    place(early, {20.0f, 0.0f, 0.0f});
    place(traffic, {-20.0f, 0.0f, 0.0f});
    place(early, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(s.car(), &early) << "taken on a later entry";
    EXPECT_FALSE(early.canControl);
    EXPECT_TRUE(early.rigidBody()->isKinematic());
    EXPECT_EQ(early.transform().parent(), &s.transform());
    EXPECT_EQ(picked, 1);
    // At most the 0.3 seconds that place() runs have passed since the entry, so the delayed
    // callback is still due; one more second takes it past its mark.
    EXPECT_EQ(afterASecond, 0);
    runSeconds(1.0);
    EXPECT_EQ(afterASecond, 1);
    place(later, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(s.car(), &early) << "a used slot takes no second car";
    EXPECT_EQ(picked, 1);
}

TEST_F(TransporterSlotTest, TheOperationCompletesOnTheFinalSlotOnly) {
    int completed = 0;
    first->onCompleteOp.add([&] { ++completed; });
    first->Inititate();
    // The slots stand 20 apart and each car starts 30 short of its own, so no car touches a volume
    // before its turn.
    std::vector<CarTransporterPickup*> slots = {&slot("Slot1", {0.0f, 0.0f, 0.0f}, false), &slot("Slot2", {20.0f, 0.0f, 0.0f}, false),
                                                &slot("Slot3", {40.0f, 0.0f, 0.0f}, true)};
    std::vector<VehicleController*> cars = {&car("Car1", {0.0f, 0.0f, -30.0f}), &car("Car2", {20.0f, 0.0f, -30.0f}),
                                            &car("Car3", {40.0f, 0.0f, -30.0f})};
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i]->EnableSelf();
        runSeconds(2.1);
        place(*cars[i], slots[i]->transform().position());
        ASSERT_EQ(slots[i]->car(), cars[i]);
        // i + 1 is the number of cars loaded: 1 and 2 leave the count at 0, and the third brings
        // it to 1. completed() must turn true at that same step.
        EXPECT_EQ(completed, i + 1 == slots.size() ? 1 : 0) << "after car " << i + 1;
        EXPECT_EQ(first->completed(), i + 1 == slots.size());
    }
}

TEST_F(TransporterSlotTest, AFinalSlotCompletesTheControllerOfItsKind) {
    CarTransporterPickup& s = slot("Slot", {0.0f, 0.0f, 0.0f}, true);
    // slot() has already set the decks-only controller, so both references are filled here and
    // this flag decides which controller is completed.
    s.isNewTransporterLevel = true;
    s.newController = *second;
    s.EnableSelf();
    runSeconds(2.1);
    place(car("Car", {30.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(second->completed());
    EXPECT_FALSE(first->completed());
    // A final slot of the first kind without a controller completes nothing and does not fail.
    CarTransporterPickup& orphan = slot("Orphan", {30.0f, 0.0f, 40.0f}, true);
    orphan.controller = Ref<CarTransporterController>();
    orphan.EnableSelf();
    runSeconds(2.1);
    place(car("Car2", {60.0f, 0.0f, 40.0f}), {30.0f, 0.0f, 40.0f});
    EXPECT_NE(orphan.car(), nullptr);
    EXPECT_FALSE(first->completed());
}

} // namespace
} // namespace hh::test
