// The town's traffic as a player meets it: live cars on the ring road as well as in the town, head lamps
// at dusk, cars the player's vehicle cannot drive through, several car models, and a level that fails
// once when the traffic health runs out.
#include "fixtures/game_fixture.h"
#include "fixtures/physics_fixture.h"

#include "gameplay/game_controller_script.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "scenes/traffic_cars.h"
#include "traffic/flare_blinker.h"
#include "traffic/spline_traffic_ai.h"
#include "traffic/traffic_controller.h"
#include "traffic/traffic_damage_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace hh::test {
namespace {

class TrafficSceneTest : public GameTest {
protected:
    int levelNamed(const std::string& name) const {
        for (size_t i = 0; i < content.levels.size(); ++i)
            if (content.levels[i].name == name) return static_cast<int>(i);
        return -1;
    }
    TrafficController& traffic() {
        auto* tc = engine->findObjectOfType<TrafficController>();
        EXPECT_NE(tc, nullptr);
        return *tc;
    }
};

TEST_F(TrafficSceneTest, TheRingRoadHasLiveCarsAroundThePlayerAsTheTownDoes) {
    for (const char* name : {"Ring Road", "Market Street"}) {
        SCOPED_TRACE(name);
        const int index = levelNamed(name);
        ASSERT_GE(index, 0);
        playLevel(index);
        runUntilPlaying();
        EXPECT_GT(traffic().activeCars(), 10);
    }
}

TEST_F(TrafficSceneTest, TrafficHeadLampsBurnAtDuskAndStayOffByDay) {
    for (const auto& [name, evening] : {std::pair{"Evening Shift", true}, std::pair{"Ring Road", false}}) {
        SCOPED_TRACE(name);
        playLevel(levelNamed(name));
        runUntilPlaying();
        runSeconds(0.6); // the lamps look at the sky twice a second
        int lit = 0, cars = 0;
        for (const auto& car : traffic().AllVehicles) {
            if (!car || !car->headLights) continue;
            ++cars;
            lit += car->headLights->activeSelf() ? 1 : 0;
        }
        ASSERT_GT(cars, 0);
        EXPECT_EQ(lit, evening ? cars : 0);
    }
}

TEST_F(TrafficSceneTest, UsingUpTheTrafficHealthFailsTheLevelOnce) {
    GameControllerScript& gc = playLevel(levelNamed("Market Street"));
    runUntilPlaying();
    auto* damage = engine->findObjectOfType<TrafficDamageController>();
    ASSERT_NE(damage, nullptr);
    for (int hit = 0; hit < 6; ++hit) damage->TakeDamage(); // two more than the health
    runSeconds(1.0);
    EXPECT_EQ(gc.currentState, GameState::isGameOver);
    const auto events = analyticsEvents();
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("F_L_", 0) == 0; }), 1);
}

TEST_F(TrafficSceneTest, NoCarRunsIntoTheVehicleStandingWhereALevelPutsItDown) {
    // Cars filled onto the streets where the vehicle is put down move out of its way; one at its
    // street's end, which would turn back there into the lane behind the vehicle, goes the other way.
    int contacts = 0, levels = 0;
    for (int index = 0; index < static_cast<int>(content.levels.size()); ++index) {
        const LevelEntry& level = content.levels[static_cast<size_t>(index)];
        if (level.mode != ModeType::Career || !level.toLoadTraffic || !level.townTraffic || level.mission != "none") continue;
        engine->random().seed(4); // this draw has a car at its street's end behind the coach on one level
        playLevel(index, 2);      // the longest vehicle
        runUntilPlaying();
        runSeconds(2.0);
        for (const auto& car : traffic().AllVehicles) contacts += car ? car->playerContacts() : 0;
        ++levels;
    }
    EXPECT_GT(levels, 4);
    EXPECT_EQ(contacts, 0);
}

TEST_F(TrafficSceneTest, ATownCarSignalsTheWayItTurnsAtAJunctionAndOnlyThen) {
    playLevel(levelNamed("Market Street"));
    runUntilPlaying();
    struct Watch {
        bool turning = false;
        bool seenFromStart = false;       // not already on its curve when first seen
        bool right = false, left = false; // the sides signalled
        float yaw = 0.0f;                 // when the turn began
    };
    std::map<const SplineTrafficAI*, Watch> watched;
    int rights = 0, lefts = 0, turnsRound = 0, wrongSide = 0, stray = 0;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        runFrames(1);
        for (const auto& ref : traffic().AllVehicles) {
            const SplineTrafficAI* car = ref.get();
            if (!car || !car->sceneObject().activeInHierarchy() || car->recentCollision()) continue;
            const bool right = car->rightIndicatorFront->enabled() && car->rightIndicatorBack->enabled();
            const bool left = car->leftIndicatorFront->enabled() && car->leftIndicatorBack->enabled();
            const float yaw = yawOf(car->transform().forward());
            Watch& w = watched[car];
            if (car->turning() && !w.turning) {
                w = {true, !car->pathFollower->blending(), right, left, yaw};
            } else if (!car->turning() && w.turning) {
                w.turning = false;
                // Round a corner a quarter turn, round at a street's end a half one (always to the left).
                const float turned = deltaAngle(w.yaw, yaw);
                const bool round = std::abs(turned) > 150.0f, toRight = !round && turned > 0.0f;
                if (w.seenFromStart && std::abs(turned) > 45.0f) {
                    (round ? turnsRound : toRight ? rights : lefts)++;
                    if (w.right != toRight || w.left == toRight) ++wrongSide;
                }
            } else if (!car->turning() && (right || left)) {
                ++stray;
            }
        }
    }
    EXPECT_GT(rights, 0);
    EXPECT_GT(lefts, 0);
    EXPECT_GT(turnsRound, 0);
    EXPECT_EQ(wrongSide, 0) << "of " << rights + lefts + turnsRound << " turns";
    EXPECT_EQ(stray, 0); // no signal without a turn
}

class TrafficCarBodyTest : public PhysicsTest {};

TEST_F(TrafficCarBodyTest, AVehicleRunningIntoATrafficCarIsStoppedByItRatherThanDrivingThrough) {
    Scene& s = emptyScene();
    engine->system<PhysicsWorld>().setGravity(Vec3(0.0f));
    SceneObject& parent = s.createObject("Traffic");
    SceneObject& car = buildTrafficCarBody(s, parent, 1, {0.2f, 0.3f, 0.8f});
    car.transform().setPosition({0.0f, 0.0f, 10.0f});
    SceneObject& bus = s.createObject("Bus");
    bus.tag = "Player";
    bus.setLayer("Drivable");
    bus.transform().setPosition({0.0f, 1.2f, 0.0f});
    bus.addComponent<BoxCollider>(Vec3(2.5f, 2.0f, 6.0f));
    auto& body = bus.addComponent<RigidBody>(12000.0f);
    runFrames(1);
    body.setVelocity({0.0f, 0.0f, 6.0f});
    runSeconds(3.0);
    // The car's rear is 2.35 m behind its middle and the vehicle's nose 3 m ahead of its own.
    EXPECT_LT(bus.transform().position().z, 10.0f - 2.35f - 3.0f + 0.3f);
}

TEST_F(TrafficCarBodyTest, TheModelsDifferInSizeAndTheTaxiIsAlwaysYellow) {
    Scene& s = emptyScene();
    SceneObject& parent = s.createObject("Traffic");
    ASSERT_GE(trafficCarModelCount(), 5);
    std::set<std::pair<int, int>> sizes; // length and height, in centimetres
    std::set<std::string> names;
    for (int m = 0; m < trafficCarModelCount(); ++m) {
        SceneObject& car = buildTrafficCarBody(s, parent, m, {0.1f, 0.6f, 0.2f});
        names.insert(car.name);
        const auto* box = car.getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isTrigger) << car.name;
        sizes.insert({static_cast<int>(box->size.z * 100.0f), static_cast<int>(box->size.y * 100.0f)});
        const SceneObject* paint = car.findChild("Body");
        ASSERT_NE(paint, nullptr);
        const Vec4 colour = paint->getComponent<MeshRenderer>()->material()->color;
        if (car.name == "TrafficCar_Taxi") {
            EXPECT_GT(colour.x, 0.8f);
            EXPECT_GT(colour.y, 0.6f);
            EXPECT_LT(colour.z, 0.2f);
            EXPECT_NE(car.findChild("TaxiSign"), nullptr);
        } else {
            EXPECT_NEAR(colour.y, 0.6f, 1e-3f) << car.name << " keeps the colour asked for";
        }
    }
    EXPECT_EQ(sizes.size(), static_cast<size_t>(trafficCarModelCount()));
    for (const char* n : {"TrafficCar_Hatch", "TrafficCar_Saloon", "TrafficCar_Van", "TrafficCar_Pickup", "TrafficCar_Taxi"})
        EXPECT_EQ(names.count(n), 1u) << n;
}

} // namespace
} // namespace hh::test
