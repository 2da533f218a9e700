// Opening the chosen level: destinations by mode, closed levels hidden, intro cameras, the level's own
// event response.
#include "fixtures/game_fixture.h"
#include "gameplay/checkpoint.h"
#include "gameplay/destinations.h"
#include "gameplay/level.h"
#include "parking/parking_destinations.h"
#include "platform/cameras/camera_system.h"
#include "platform/cameras/virtual_camera.h"

namespace hh::test {
namespace {

class LevelsTest : public GameTest {
protected:
    LevelController& controller() { return *engine->findObjectOfType<LevelController>(true); }
    // Reads the object's own switch and ignores its parents. An unset component counts as off, so
    // a destination that is expected off may also be missing.
    static bool on(Component* c) { return c && c->sceneObject().activeSelf(); }
};

TEST_F(LevelsTest, EachModeShowsItsOwnDestinationAtTheLevelsDestinationPointAndTheIntroShowsIt) {
    // Exactly one of the four flags is true in each case below, so the four checks together prove
    // that one destination is on and the other three are off. No case here sets parkingBar.
    struct Case {
        int level;
        bool career, parkingBar, hard, precise;
    };
    for (const Case& c : {Case{0, false, false, false, true}, Case{6, true, false, false, false},
                          Case{14, false, false, true, false}}) {
        playLevel(c.level);
        LevelController& lc = controller();
        EXPECT_EQ(on(lc.NewLevelCompleteObject.get()), c.career) << c.level;
        EXPECT_EQ(on(lc.LevelCompleteObject.get()), c.parkingBar) << c.level;
        EXPECT_EQ(on(lc.LevelCompleteParking.get()), c.hard) << c.level;
        EXPECT_EQ(on(lc.LevelCompleteParkingPrecision.get()), c.precise) << c.level;
        // The three destinations have different types, so each is cast to Component* to give the
        // conditional expression one common type. There is no branch for LevelCompleteObject
        // because no case expects it; a case with parkingBar set would need one.
        Component* shown = c.career ? static_cast<Component*>(lc.NewLevelCompleteObject.get())
                           : c.hard ? static_cast<Component*>(lc.LevelCompleteParking.get())
                                    : static_cast<Component*>(lc.LevelCompleteParkingPrecision.get());
        const Transform& dest = *lc.selected()->destinationPoint;
        EXPECT_LT(glm::length(shown->transform().position() - dest.position()), 1e-3f) << c.level;
        EXPECT_LT(angleBetween(shown->transform().rotation(), dest.rotation()), 0.01f) << c.level;
        // The intro's destination shot (placed when the scene starts) is of that destination.
        runFrames(1);
        ASSERT_TRUE(lc.destCamera) << c.level;
        // The camera must aim at the very transform of the destination that is on; aiming at
        // another one standing in the same place would fail.
        EXPECT_EQ(lc.destCamera->lookAt.get(), &shown->transform()) << c.level;
    }
}

TEST_F(LevelsTest, FreeRoamOpensTheFreeRoamLevelAndHidesTheParkingDestinations) {
    // Must come before playLevel(), which is when the level is chosen. The 6 passed below is a
    // career level, so the checks show that the free roam setting wins over the chosen number.
    PrefsManager::SetFreeRoam(true);
    playLevel(6);
    LevelController& lc = controller();
    EXPECT_EQ(lc.selected(), lc.freeRoam.get());
    EXPECT_EQ(lc.selected()->currentModeType, ModeType::FreeRoam);
    EXPECT_FALSE(on(lc.LevelCompleteParking.get()));
    EXPECT_FALSE(on(lc.LevelCompleteParkingPrecision.get()));
    EXPECT_FALSE(on(lc.LevelCompleteObject.get()));
}

TEST_F(LevelsTest, OnlyTheChosenLevelIsOpen) {
    playLevel(9);
    LevelController& lc = controller();
    // Goes through every level, so one left open beside level 9 is found as well as level 9
    // failing to open.
    for (size_t i = 0; i < lc.allLevels.size(); ++i) {
        Level& l = *lc.allLevels[i];
        EXPECT_EQ(l.currentLevel, i == 9) << i;
        EXPECT_EQ(l.levelElements->activeSelf(), i == 9) << i;
        // A level may have no checkpoint chain. Where there is one, both its object and its own
        // flag have to agree with the level being open.
        if (l.checkpointManager) {
            EXPECT_EQ(l.checkpointManager->sceneObject().activeSelf(), i == 9) << i;
            EXPECT_EQ(l.checkpointManager->isCurrentLevel, i == 9) << i;
        }
    }
    runFrames(1);
    // Of the open chain only the first checkpoint shows.
    const Checkpoint& chain = *lc.allLevels[9]->checkpointManager;
    for (size_t k = 0; k < chain.CPArray.size(); ++k) EXPECT_EQ(chain.CPArray[k]->sceneObject().activeSelf(), k == 0);
}

/// A level controller of two hand-made levels, to see toOpen, toClose and the intro cameras.
class LevelControllerTest : public EngineTest {
protected:
    // Added here, before a test loads a scene, so that the system is already there when the
    // virtual cameras are made.
    LevelControllerTest() { engine->addSystem<CameraSystem>(*engine); }
    // Plain pointers to objects that belong to the loaded scene. Nothing here owns them, so use
    // them only while that scene is loaded.
    struct Made {
        LevelController* lc;
        Level* a;
        Level* b;
        SceneObject* sharedClose;
        SceneObject* openedByB;
        SceneObject* openedByA;
    };
    // Set the selected level before calling this. The controller has made its choice by the time
    // this returns: the first test below checks the result without running a frame. The intro
    // cameras are read after one more frame.
    Made make(std::vector<Vec3> offsets) {
        Made m{};
        loadScene(0, [&](Scene& s) {
            auto& lcObj = s.createObject("Levels");
            m.lc = &lcObj.addComponent<LevelController>();
            m.lc->levelController = &s.createObject("LevelManager").addComponent<LevelManager>();
            m.sharedClose = &s.createObject("MenuProps");
            m.openedByA = &s.createObject("OpenedByA");
            m.openedByB = &s.createObject("OpenedByB");
            // Both start hidden, so finding one of them active later proves that a level's toOpen
            // list switched it on.
            m.openedByA->setActive(false);
            m.openedByB->setActive(false);
            for (Level** l : {&m.a, &m.b}) {
                // The name relies on Made being zeroed and on a coming first. In the first pass *l
                // is m.a itself, so the object is named A. In the second *l is still null while
                // m.a is set, so the two differ and the name is B.
                auto& o = s.createObject(*l == m.a ? "A" : "B", &lcObj);
                *l = &o.addComponent<Level>();
                (*l)->instantiationPoint = &s.createObject("Start", &o).transform();
                (*l)->destinationPoint = &s.createObject("Dest", &o).transform();
                (*l)->levelElements = &s.createObject("Elements", &o);
                (*l)->toClose = {m.sharedClose};
                (*l)->currentModeType = ModeType::HardParking;
                // The order of adding gives the index: A is level 0 and B is level 1, which is
                // what SetSelectedLevel() refers to in the tests.
                m.lc->allLevels.emplace_back(*l);
            }
            m.a->toOpen = {m.openedByA};
            m.b->toOpen = {m.openedByB};
            // Moves B's start away from A's, which stays at the origin, so a camera placed from
            // the wrong level's start is off by 100 in x.
            m.b->instantiationPoint->setPosition({100, 0, 0});
            m.lc->instCamera = &s.createObject("InstCam").addComponent<VirtualCamera>();
            m.lc->destCamera = &s.createObject("DestCam").addComponent<VirtualCamera>();
            // The offsets come into play because both levels are of the hard parking mode; an easy
            // parking level takes a fixed pose instead, as a test further down shows.
            m.lc->positionOffsetsInitCam = offsets;
            m.lc->positionOffsetsDestCam = offsets;
        });
        return m;
    }
};

TEST_F(LevelControllerTest, TheOpenLevelShowsItsObjectsAndHidesTheSharedOnes) {
    PrefsManager::SetSelectedLevel(1);
    const Made m = make({{0, 5, -10}});
    EXPECT_TRUE(m.b->currentLevel);
    EXPECT_FALSE(m.a->currentLevel);
    EXPECT_FALSE(m.sharedClose->activeSelf()) << "shown for every level, then hidden by the open one";
    EXPECT_TRUE(m.openedByB->activeSelf());
    EXPECT_FALSE(m.openedByA->activeSelf()) << "other levels' toOpen keep their scene state";
    // The level manager is handed the open level's start, from which the vehicle's start position
    // is taken elsewhere.
    EXPECT_EQ(m.lc->levelController->instPoint.get(), m.b->instantiationPoint.get());
}

// The camera's offset is picked at random, so the test repeats the start 200 times and counts the
// picks. The three offsets differ in x, which is enough to tell them apart.
TEST_F(LevelControllerTest, IntroCameraTakesAnOffsetButNeverTheLastOfSeveral) {
    std::map<int, int> seen;
    for (int run = 0; run < 200; ++run) {
        PrefsManager::SetSelectedLevel(1);
        const Made m = make({{0, 5, -10}, {10, 5, 0}, {-10, 5, 0}});
        runFrames(1);
        // Taking the start position away from the camera position leaves the chosen offset, for
        // example 110 - 100 = 10 for the second one.
        const Vec3 offset = m.lc->instCamera->transform().position() - m.b->instantiationPoint->position();
        seen[static_cast<int>(std::round(offset.x))] += 1;
        EXPECT_EQ(m.lc->instCamera->lookAt.get(), m.b->instantiationPoint.get());
    }
    // Uses count() because the index operator would add an entry for -10 merely by asking for it.
    EXPECT_EQ(seen.count(-10), 0u);
    // An even pick between the first two gives about 100 each with a spread of about 7, so a fair
    // result under 60 is very unlikely.
    EXPECT_GT(seen[0], 60);
    EXPECT_GT(seen[10], 60);
    PrefsManager::SetSelectedLevel(0);
    // With a single offset the first is also the last, and it is still used. Level A starts at the
    // origin, so the camera's x is the offset's own 3.
    const Made single = make({{3, 4, 5}});
    runFrames(1);
    EXPECT_NEAR(single.lc->instCamera->transform().position().x, 3.0f, 1e-4f);
}

TEST_F(LevelControllerTest, AnEasyParkingLevelUsesTheFixedParkingCameraPose) {
    PrefsManager::SetSelectedLevel(0);
    Made again{};
    // The scene is built by hand because make() gives its levels the hard parking mode. It sets no
    // offsets and no destination camera.
    loadScene(1, [&](Scene& s) {
        auto& lcObj = s.createObject("Levels");
        again.lc = &lcObj.addComponent<LevelController>();
        auto& o = s.createObject("A", &lcObj);
        again.a = &o.addComponent<Level>();
        again.a->currentModeType = ModeType::EasyParking;
        // A decoy: the level asks for its own starting camera, whose pose is left at the origin.
        // Ending at (7, 30, -7) shows that the controller's parking pose wins over it.
        again.a->startingCamera = true;
        again.a->startingCameraPosition = &s.createObject("NotThis").transform();
        again.a->instantiationPoint = &s.createObject("Start", &o).transform();
        again.lc->allLevels = {again.a};
        auto& pose = s.createObject("ParkingPose");
        pose.transform().setPosition({7, 30, -7});
        again.lc->parkingModePosition = &pose.transform();
        again.lc->instCamera = &s.createObject("InstCam").addComponent<VirtualCamera>();
    });
    runFrames(1);
    EXPECT_NEAR(glm::length(again.lc->instCamera->transform().position() - Vec3(7, 30, -7)), 0.0f, 1e-4f);
}

TEST_F(LevelControllerTest, ASharedEventRunsOnlyTheOpenLevelsResponse) {
    GameEvent& e = engine->assets().get<GameEvent>("onLevelClearEvent");
    PrefsManager::SetSelectedLevel(1);
    // Declared before the scene is loaded because the responses keep a reference to it. They
    // append in the order they run, so the final comparison catches a wrong level, a repeated call
    // and a missing one.
    std::vector<std::string> ran;
    Made m{};
    loadScene(0, [&](Scene& s) {
        auto& lcObj = s.createObject("Levels");
        m.lc = &lcObj.addComponent<LevelController>();
        for (const char* name : {"A", "B"}) {
            auto& o = s.createObject(name, &lcObj);
            Level& l = o.addComponent<Level>();
            l.levelElements = &s.createObject("Elements", &o);
            m.lc->allLevels.emplace_back(l);
            auto& response = o.addComponent<LevelEventResponse>();
            // Both levels listen to the same event object, so raising it reaches A's listener as
            // well. The choice of who responds has to be made by the response itself.
            response.listener.Event = &e;
            response.toInvokeOnEventRaisedForThisLevel.add([&ran, name] { ran.push_back(name); });
        }
    });
    e.Raise();
    EXPECT_EQ(ran, (std::vector<std::string>{"B"}));
}

} // namespace
} // namespace hh::test
