// Trigger volumes wired to callback lists: the player volume and the proximity volume.
#include "events/trigger_events.h"
#include "fixtures/physics_fixture.h"

namespace hh::test {
namespace {

// Moves boxes in and out of a trigger volume around (0, 1, 0) and counts how often its callback
// lists run. The boxes start 20 units away, well clear of the volume. A move only has an effect
// once frames have run, so the counts are checked after moveTo returns.
class TriggerEventsTest : public PhysicsTest {
protected:
    void SetUp() override { scene = &emptyScene(); }

    /// A kinematic box that the test moves in and out of volumes.
    SceneObject& mover(const std::string& name, const std::string& tag, const Vec3& at) {
        SceneObject& o = addBox(*scene, name, at, {2, 2, 2}, 100.0f);
        o.tag = tag;
        // A kinematic body isn't moved by gravity or contacts, so the box stays where the test
        // puts it.
        o.getComponent<RigidBody>()->setKinematic(true);
        return o;
    }
    SceneObject& volume(const std::string& name, const Vec3& at) {
        SceneObject& v = scene->createObject(name);
        v.transform().setPosition(at);
        v.addComponent<BoxCollider>(Vec3(4, 4, 4)).isTrigger = true;
        return v;
    }
    void moveTo(SceneObject& o, const Vec3& p) {
        o.transform().setPosition(p);
        // Setting the position alone reports nothing; the physics steps in these frames notice the
        // new overlap and call the triggers.
        runFrames(4);
    }
    Scene* scene = nullptr;
};

TEST_F(TriggerEventsTest, PlayerVolumeReportsOnlyThePlayerAndOnlyWhenAsked) {
    auto& v = volume("Detector", {0, 1, 0});
    auto& t = v.addComponent<OnPlayerTriggerEvent>();
    int enters = 0, exits = 0;
    t.onEnterTrigger.add([&] { ++enters; });
    t.onExitTrigger.add([&] { ++exits; });
    auto& bus = mover("Bus", "Player", {20, 1, 0});
    auto& car = mover("Car", "Traffic", {-20, 1, 0});
    runFrames(2);
    // A full pass in and out while ShouldInvoke is off. The bus is outside again when it is
    // switched on, so the counts below come from the later passes alone.
    moveTo(bus, {0, 1, 0});
    moveTo(bus, {20, 1, 0});
    EXPECT_EQ(enters + exits, 0) << "ShouldInvoke is off";
    t.ShouldInvoke = true;
    // The car's pass adds nothing because of its tag. The bus then adds the one enter and one exit
    // expected below.
    moveTo(car, {0, 1, 0});
    moveTo(car, {-20, 1, 0});
    moveTo(bus, {0, 1, 0});
    moveTo(bus, {20, 1, 0});
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(TriggerEventsTest, ProximityVolumeCountsObstaclesAndEmptiesOnce) {
    auto& v = volume("Proximity", {0, 1, 0});
    auto& t = v.addComponent<OnTriggerEvent>();
    t.thisCollider = v.getComponent<BoxCollider>();
    int enters = 0, exits = 0;
    t.onEnterTrigger.add([&] { ++enters; });
    t.onExitTrigger.add([&] { ++exits; });
    auto& a = mover("ConeA", "Untagged", {20, 1, 0});
    auto& b = mover("ConeB", "Untagged", {-20, 1, 0});
    auto& bus = mover("Bus", "Player", {0, 1, 20});
    runFrames(2);
    // The two cones are inside together, so the volume isn't empty when the first one leaves and
    // the exit callback must wait for the second.
    moveTo(a, {0.5f, 1, 0});
    moveTo(b, {-0.5f, 1, 0});
    moveTo(bus, {0, 1, 0});
    EXPECT_EQ(enters, 2) << "each obstacle, never the player";
    moveTo(a, {20, 1, 0});
    EXPECT_EQ(exits, 0);
    moveTo(b, {-20, 1, 0});
    EXPECT_EQ(exits, 1) << "once, when the last one has left";
    // The bus is still inside at this point, so a count of 0 shows that the player is left out of
    // it as well as of the callbacks.
    EXPECT_EQ(t.touching(), 0);
}

TEST_F(TriggerEventsTest, ProximityVolumeStopsPushingItsOwnVehicle) {
    auto& v = volume("Proximity", {0, 1, 0});
    auto& t = v.addComponent<OnTriggerEvent>();
    auto& bus = mover("Bus", "Player", {0, 1, 0});
    // The component came alive with its colliders unset. Turning it off, filling them in and
    // turning it on again makes it apply the ignored pair with the final values.
    t.setEnabled(false);
    t.thisCollider = v.getComponent<BoxCollider>();
    t.ignoreColliders = {bus.getComponent<BoxCollider>()};
    t.setEnabled(true);
    EXPECT_TRUE(world.isIgnored(*v.getComponent<BoxCollider>(), *bus.getComponent<BoxCollider>()));
}

} // namespace
} // namespace hh::test
