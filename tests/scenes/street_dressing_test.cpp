// The streets and the parking lot as a driver meets them: zebra crossings with a stop line across the
// lane that comes in at every light-controlled crossing, a bus stop on the pavement where career routes
// start and end, and a lot whose parked cars and sheds never stand in a course.
#include "fixtures/engine_fixture.h"

#include "platform/physics/collider.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "scenes/content.h"
#include "scenes/street_dressing.h"
#include "scenes/world_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace hh::test {
namespace {

// Builds the town dressing or the terrain into a fresh scene and measures the placed objects
// against the world layout that the same content supplies. The constructor loads the content and
// adds the physics system before a test loads its scene. Each test runs its builders inside
// loadScene, then collects objects by name prefix from the active scene, so a lookup has to follow
// the load. Distances are taken on the ground plane, and minimum counts keep a loop over nothing
// from passing as a success.
class StreetDressingTest : public EngineTest {
protected:
    StreetDressingTest() : content(loadContent(defaultContentDir())) { engine->addSystem<PhysicsWorld>(*engine); }

    // Matches by prefix, so a group object whose name starts the same way is returned along with
    // its members. The pointers are borrowed from the scene's objects.
    std::vector<SceneObject*> named(const std::string& prefix) const {
        std::vector<SceneObject*> out;
        for (const auto& o : engine->scenes().activeScene()->objects())
            if (o->name.rfind(prefix, 0) == 0) out.push_back(o.get());
        return out;
    }
    static Vec3 flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }

    GameContent content;
};

TEST_F(StreetDressingTest, EveryLightControlledCrossingHasAZebraOnEachArmAndAStopLineOnTheLaneComingIn) {
    loadScene(0, [&](Scene& s) {
        buildTerrain(s, content);
        buildTownDressing(s, content);
    });
    const WorldLayout& w = content.world;
    // Vec2 holds x and z here, so its y is the world's z. For a town from -200 to 200 on both
    // axes, mid is 0 and quarter is 100; a node at (-95, 108) then counts as lit, being 5 m and 8
    // m off the expected crossing.
    const Vec2 mid = (w.townMin + w.townMax) * 0.5f;
    const Vec2 quarter = (w.townMax - w.townMin) * 0.25f;
    const std::vector<SceneObject*> zebras = named("Zebra");
    ASSERT_FALSE(zebras.empty());
    // The crossings with lights: the town's centre, and the four a block in from its corners.
    int crossings = 0;
    for (const RoadNode& n : w.nodes) {
        const Vec2 c(n.position.x, n.position.z);
        const Vec2 off = c - mid;
        const bool lit = glm::length(off) < 1.0f ||
                         (std::abs(std::abs(off.x) - quarter.x) < 15.0f && std::abs(std::abs(off.y) - quarter.y) < 15.0f);
        if (!lit) continue;
        ++crossings;
        SCOPED_TRACE(n.id);
        int arms = 0;
        for (SceneObject* z : zebras) {
            const Vec3 p = z->transform().position();
            // A zebra's own origin lies on the centre of its crossing, so the arms of one crossing
            // share a position and differ in the way they face.
            if (glm::length(Vec2(p.x, p.z) - c) > 1.0f) continue;
            ++arms;
            // A car coming in drives against the arm's direction; the stop line lies on its right.
            SceneObject* line = z->findChild("StopLine");
            ASSERT_NE(line, nullptr);
            // For an arm pointing along +Z, in is (0, 0, -1) and right is (-1, 0, 0): the stop
            // line must lie more than 1 m toward -X and more than 6 m out along +Z.
            const Vec3 in = -z->transform().forward();
            const Vec3 right{in.z, 0.0f, -in.x};
            const Vec3 off = flat(line->transform().position() - p);
            EXPECT_GT(glm::dot(off, right), 1.0f) << "the stop line is across the lane that comes in";
            EXPECT_GT(glm::dot(off, -in), 6.0f) << "before the crossing, not in it";
            EXPECT_GE(z->transform().children().size(), 8u) << "a zebra of stripes";
        }
        EXPECT_EQ(arms, 4);
    }
    // Also catches a layout change that leaves the lit test matching too few or too many nodes,
    // which the loop alone would let pass.
    EXPECT_EQ(crossings, 5);
}

TEST_F(StreetDressingTest, CareerRoutesStartAndEndAtABusStopOnThePavement) {
    loadScene(0, [&](Scene& s) { buildTownDressing(s, content); });
    std::vector<SceneObject*> stops = named("BusStop");
    // The prefix search returns the group too, and it would be measured below as if it were a
    // stop.
    std::erase_if(stops, [](const SceneObject* o) { return o->name == "BusStops"; }); // the group
    ASSERT_FALSE(stops.empty());
    int served = 0;
    for (const LevelEntry& l : content.levels) {
        if (l.mode != ModeType::Career) continue;
        for (const Vec3& p : {l.start.position, l.destination.position}) {
            // Only points in a street, past the corners of its junctions, have a pavement beside them.
            bool midStreet = false;
            for (const Road& r : content.world.roads) {
                if (r.country) continue;
                const Vec3 a = content.world.nodes[static_cast<size_t>(r.from)].position;
                const Vec3 b = content.world.nodes[static_cast<size_t>(r.to)].position;
                const Vec3 d = glm::normalize(flat(b - a));
                // Splits the point into metres along the road and metres off its middle line. On a
                // 100 m road 10 m wide, a point 40 m along and 3 m aside is mid-street; one 5 m
                // along is not, because 10 m are cut off at each end.
                const float t = glm::dot(flat(p - a), d);
                const float across = glm::length(flat(p - a) - d * t);
                midStreet = midStreet || (across < r.width * 0.5f && t > 10.0f && t < glm::length(flat(b - a)) - 10.0f);
            }
            if (!midStreet) continue;
            ++served;
            float nearest = 1e9f;
            for (SceneObject* st : stops) nearest = std::min(nearest, glm::length(flat(st->transform().position() - p)));
            EXPECT_LT(nearest, 14.0f) << l.name;
        }
    }
    // Points outside a street are skipped, so this makes sure that enough of them were really
    // compared with a stop.
    EXPECT_GT(served, 4);
    for (SceneObject* st : stops) {
        // The band has two sides: nearer than 6.5 m a stop would be in the road, and beyond 10 m
        // it would be away from the pavement.
        const float d = distanceToRoads(content.world, st->transform().position());
        EXPECT_GT(d, 6.5f) << st->name << " stands on the pavement, not in the road";
        EXPECT_LT(d, 10.0f) << st->name;
        EXPECT_TRUE(st->getComponentsInChildren<Collider>().empty()) << st->name << " never stops a vehicle";
    }
}

TEST_F(StreetDressingTest, TheLotsParkedCarsAndShedsStandClearOfEveryCourseAndTheSlalom) {
    loadScene(0, [&](Scene& s) { buildTerrain(s, content); });
    const std::vector<SceneObject*> cars = named("LotCar");
    const std::vector<SceneObject*> sheds = named("DepotShed");
    // Without these counts, a renamed or unbuilt object would leave the loops below empty and the
    // test green.
    ASSERT_GT(cars.size(), 10u);
    ASSERT_GT(sheds.size(), 2u);
    const WorldLayout& w = content.world;
    const float midX = (w.parkingLotMin.x + w.parkingLotMax.x) * 0.5f;
    for (SceneObject* car : cars) {
        const Vec3 p = car->transform().position();
        // Keeps a strip 50 m wide, centred on the lot's middle, free along its whole length.
        EXPECT_GT(std::abs(p.x - midX), 25.0f) << car->name << " is out of the slalom's lane";
        // The lot's corners are Vec2, so their y is compared with the car's z.
        EXPECT_TRUE(p.x > w.parkingLotMin.x && p.x < w.parkingLotMax.x && p.z > w.parkingLotMin.y && p.z < w.parkingLotMax.y)
            << car->name << " is parked in the lot";
        for (const LevelEntry& l : content.levels) {
            if (l.mode != ModeType::EasyParking && l.mode != ModeType::HardParking) continue;
            // Both distances run from middle to middle, so they have to cover the size of the car
            // and of the object as well as the gap between them.
            EXPECT_GT(glm::length(flat(p - l.destination.position)), 40.0f) << car->name << " / " << l.name;
            for (const LevelObject& o : l.objects) EXPECT_GT(glm::length(flat(p - o.position)), 20.0f) << car->name << " / " << l.name;
        }
    }
    for (SceneObject* shed : sheds) {
        const Vec3 p = shed->transform().position();
        EXPECT_GT(p.z, w.parkingLotMax.y + 20.0f) << shed->name << " is beyond the lot";
        EXPECT_GT(distanceToRoads(w, p), 12.0f) << shed->name << " is off the road";
    }
}

} // namespace
} // namespace hh::test
