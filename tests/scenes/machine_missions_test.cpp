// The forklift and crane levels as they run: only the open level's machine starts, the controls go to
// it and come back to the truck once the last load is down, the panel's keys work it, and a broken
// layout is refused with the field it names.
#include "fixtures/game_fixture.h"
#include "missions/forklift_controller.h"
#include "missions/mission_progress.h"
#include "missions/static_crane_controller.h"
#include "platform/cameras/camera_system.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "scenes/machine_mission_content.h"

namespace hh::test {
namespace {

// Runs one forklift and one crane level from start to finish, then checks the layout rules without
// an engine. The tests hand the load's trigger callbacks the colliders directly, first the forks
// or hook and then a marker, so no load has to be driven into place. Each drop should raise the
// level's step count, and the last one should stop the machine, put its panel away and give the
// truck back its controls. The closing table breaks a good layout in one place at a time.
class MachineLevelTest : public GameTest {
protected:
    // An unknown name is recorded as a failure, and 0 is returned so that the caller still has a
    // valid index.
    int levelNamed(const std::string& name) const {
        for (size_t i = 0; i < content.levels.size(); ++i)
            if (content.levels[i].name == name) return static_cast<int>(i);
        ADD_FAILURE() << "no level " << name;
        return 0;
    }
    VehicleController* player() const { return VehicleRegistry::of(*engine).playerVehicle(); }
    // A missing object or text gives "(none)", which shows up in the failed comparison instead of
    // a null access.
    static std::string panelText(const Canvas& panel, const char* path) {
        SceneObject* o = panel.sceneObject().findChild(path);
        const Text* t = o ? o->getComponent<Text>() : nullptr;
        return t ? t->text : "(none)";
    }
    /// The colliders of the open level's drop pads with this tag, in the level's order.
    std::vector<Collider*> pads(const char* tag) const {
        std::vector<Collider*> out;
        for (Collider* c : engine->findObjectsOfType<Collider>())
            if (c->sceneObject().compareTag(tag)) out.push_back(c);
        return out;
    }
};

TEST_F(MachineLevelTest, TheOpenLevelsForkliftTakesTheControlsAndGivesThemBackAfterTheLastPallet) {
    playLevel(levelNamed("Pallet Yard"), 1);
    runUntilPlaying();
    // Kept from before the forklift takes over, because player() names the forklift afterwards.
    VehicleController* truck = player();
    ASSERT_NE(truck, nullptr);
    runSeconds(1.0);
    // Every forklift and crane of the other levels stands idle: one machine started.
    int started = 0;
    // Passing true brings in the machines of levels that are not open; each started one adds 1 to
    // the sum.
    for (const ForkliftController* f : engine->findObjectsOfType<ForkliftController>(true)) started += f->isInitiated;
    for (const staticCraneController* c : engine->findObjectsOfType<staticCraneController>(true)) started += c->isInitiated;
    EXPECT_EQ(started, 1);
    ForkliftController* lift = engine->findObjectOfType<ForkliftController>();
    ASSERT_NE(lift, nullptr);
    EXPECT_TRUE(lift->isInitiated);
    // The forklift is a vehicle of its own and becomes the registry's player, so driving input
    // goes to it while the truck waits.
    EXPECT_EQ(player(), lift->getComponent<VehicleController>());
    EXPECT_FALSE(truck->canControl);
    EXPECT_TRUE(lift->controllerCanvas->enabled());

    // The panel's key raises the forks while it is held.
    const float low = lift->forks->localPosition().y;
    engine->input().setKey("PageUp", true);
    runFrames(10);
    engine->input().setKey("PageUp", false);
    // One frame with the key up, so that the release is seen before liftHeld() is read.
    runFrames(1);
    EXPECT_GT(lift->forks->localPosition().y, low + 0.05f);
    EXPECT_FALSE(lift->liftHeld());

    MissionProgress* progress = lift->getComponentInParent<MissionProgress>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->steps(), "0/2");
    Collider* forks = lift->forks->sceneObject().getComponent<Collider>();
    const std::vector<ForkliftPickup*> loads = engine->findObjectsOfType<ForkliftPickup>();
    const std::vector<Collider*> markers = pads("forkLiftDestination");
    // Loads and markers are paired by index below, so both lists must hold two entries.
    ASSERT_EQ(loads.size(), 2u);
    ASSERT_EQ(markers.size(), 2u);
    for (size_t i = 0; i < loads.size(); ++i) {
        // The forks come first: a load has to be picked up before its marker can count as a
        // delivery.
        loads[i]->onTriggerEnter(*forks);
        loads[i]->onTriggerEnter(*markers[i]);
        runSeconds(1.1);
        EXPECT_EQ(progress->done(), static_cast<int>(i) + 1);
        // Read after the first pallet only, while the panel is still in use; the second drop puts
        // it away.
        if (i == 0) {
            EXPECT_EQ(panelText(*lift->controllerCanvas, "LoadCount/Text"), "Pallets 1/2");
        }
    }
    EXPECT_TRUE(progress->complete());
    EXPECT_EQ(player(), truck);
    EXPECT_TRUE(truck->canControl);
    EXPECT_FALSE(lift->getComponent<VehicleController>()->canControl);
    EXPECT_FALSE(lift->isInitiated);
    EXPECT_FALSE(lift->controllerCanvas->enabled());
}

TEST_F(MachineLevelTest, TheCraneCutsToItsCameraHoldsTheTruckAndLetsItGoWhenTheContainersAreDown) {
    playLevel(levelNamed("Container Crane"), 1);
    runUntilPlaying();
    VehicleController* truck = player();
    ASSERT_NE(truck, nullptr);
    runSeconds(1.0);
    staticCraneController* crane = engine->findObjectOfType<staticCraneController>();
    ASSERT_NE(crane, nullptr);
    EXPECT_TRUE(crane->isInitiated);
    EXPECT_EQ(engine->system<CameraSystem>().liveCamera(), crane->toUseCamera.get());
    EXPECT_FALSE(truck->canControl);
    // Unlike the forklift, the crane does not become the player's vehicle. The truck stays
    // registered and only loses its control flag.
    EXPECT_EQ(player(), truck);

    // The jib turns while its key is held.
    const float yaw = crane->rotationBody->eulerAngles().y;
    engine->input().setKey("J", true);
    runFrames(30);
    engine->input().setKey("J", false);
    runFrames(1);
    // Wrapping keeps the difference right across the 0/360 seam: from 355 to 5 it is -350, which
    // wraps to 10. The absolute value accepts a turn either way.
    EXPECT_GT(std::abs(wrapDegrees(crane->rotationBody->eulerAngles().y - yaw)), 5.0f);

    Collider* hook = crane->ropeEnd->sceneObject().getComponent<Collider>();
    const std::vector<CranePickable*> loads = engine->findObjectsOfType<CranePickable>();
    const std::vector<Collider*> markers = pads("craneDestination");
    ASSERT_EQ(loads.size(), 2u);
    ASSERT_EQ(markers.size(), 2u);
    for (size_t i = 0; i < loads.size(); ++i) {
        loads[i]->onTriggerEnter(*hook);
        loads[i]->onTriggerEnter(*markers[i]);
        // Checked before the wait, as the crane must stop at the last drop itself: with two loads,
        // 1 < 2 keeps it running and 2 < 2 ends it.
        EXPECT_EQ(crane->isInitiated, i + 1 < loads.size()) << "load " << i;
        runSeconds(1.1);
    }
    EXPECT_EQ(crane->getComponentInParent<MissionProgress>()->steps(), "2/2");
    EXPECT_EQ(panelText(*crane->CraneCanvas, "LoadCount/Text"), "Containers 2/2");
    // At priority 0 the crane's camera gives up the view it held while the crane was working.
    EXPECT_EQ(crane->toUseCamera->priority, 0);
    EXPECT_FALSE(crane->CraneCanvas->enabled());
    EXPECT_TRUE(truck->canControl);
}

TEST(MachineSetupTest, ABrokenLayoutNamesTheFieldAndTheProblem) {
    using Json = nlohmann::json;
    // Positions are x and z on the ground, with no height.
    const auto pose = [](float x, float z) { return Json{{"position", {x, z}}, {"yaw", 0}}; };
    // Loads and markers stand 12 to 15 units from the machine and the loads 8 apart, so each case
    // has to break just one thing.
    const Json good = {{"machine", pose(0, 0)}, {"loads", {pose(0, 12), pose(8, 12)}}, {"markers", {pose(-12, 0), pose(-12, 9)}}};
    struct Case {
        const char* kind;
        // A std::function because one of the changes captures pose, which a plain function pointer
        // could not hold.
        std::function<void(Json&)> change;
        const char* where;
        const char* problem;
    };
    // Distances decide several cases. A crane load 30 units out is too far and a marker at (-2,
    // 1), about 2.2 away, too near; loads 1 apart for the forklift or 3 apart for the crane
    // overlap.
    const Case cases[] = {
        {"Forklift", [](Json& j) { j.erase("machine"); }, "missionSetup.machine", "missing"},
        {"Forklift", [](Json& j) { j["loads"] = 3; }, "missionSetup.loads", "list"},
        {"Forklift", [](Json& j) { j["loads"] = Json::array(); }, "missionSetup.loads", "1 to 4"},
        {"Crane", [&](Json& j) { j["markers"].push_back(pose(12, -12)); }, "missionSetup.markers", "one marker for each load"},
        {"Forklift", [](Json& j) { j["crates"] = 1; }, "missionSetup.crates", "not part"},
        {"Forklift", [](Json& j) { j["loads"][1]["position"] = {0, 1}; }, "missionSetup.loads[1]", "on the forklift"},
        {"Forklift", [](Json& j) { j["markers"][0]["position"] = {0, -30}; }, "missionSetup.markers[0]", "start"},
        {"Forklift", [](Json& j) { j["loads"][1]["position"] = {1, 12}; }, "missionSetup.loads[1]", "overlaps"},
        {"Crane", [](Json& j) { j["loads"][0]["position"] = {0, 30}; }, "missionSetup.loads[0]", "reaches from"},
        {"Crane", [](Json& j) { j["markers"][1]["position"] = {-2, 1}; }, "missionSetup.markers[1]", "reaches from"},
        {"Crane", [](Json& j) { j["loads"][1]["position"] = {3, 12}; }, "missionSetup.loads[1]", "overlaps"},
        {"Crane", [](Json& j) { j["machine"]["yaw"] = "north"; }, "missionSetup.machine.yaw", "number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.where);
        LevelEntry level;
        level.mission = c.kind;
        // The case with a marker at (0, -30) depends on this start, as it puts the marker right on
        // it.
        level.start.position = {0.0f, 0.0f, -30.0f};
        // The unchanged layout is accepted by both machines.
        const JsonField fine(good, "levels.json", "levels[20].missionSetup");
        // The kind is a character pointer, so it is compared through std::string; == on two
        // pointers would compare addresses.
        EXPECT_NO_THROW(c.kind == std::string("Crane") ? checkCraneSetup(level, fine) : checkForkliftSetup(level, fine));
        // A fresh copy for each case, so one change never carries over into the next.
        Json broken = good;
        c.change(broken);
        const JsonField field(broken, "levels.json", "levels[20].missionSetup");
        try {
            c.kind == std::string("Crane") ? checkCraneSetup(level, field) : checkForkliftSetup(level, field);
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            const std::string m = e.what();
            // The message has to give all three: the file, the field's path and the problem.
            EXPECT_NE(m.find("levels.json"), std::string::npos) << m;
            EXPECT_NE(m.find(c.where), std::string::npos) << m;
            EXPECT_NE(m.find(c.problem), std::string::npos) << m;
        }
    }
}

} // namespace
} // namespace hh::test
