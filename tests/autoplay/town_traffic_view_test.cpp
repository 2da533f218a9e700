// What the bot driver makes of the town's traffic: how fast it may go for the cars round it.
#include "autoplay/driving_path.h"
#include "autoplay/town_traffic_view.h"
#include "fixtures/vehicle_fixture.h"
#include "platform/core/scene_object.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/path_node.h"
#include "platform/paths/spline_path.h"
#include "traffic/spline_traffic_ai.h"
#include "traffic/traffic_controller.h"

#include <gtest/gtest.h>

namespace hh::test {
namespace {

class TownTrafficViewTest : public VehicleTest {
protected:
    TownTrafficViewTest() : scene(&groundScene()) {
        // A crossing at the origin: an east-west and a north-south street through it.
        SceneObject& root = scene->createObject("Traffic");
        traffic = &root.addComponent<TrafficController>();
        ew = &street("ew", {{-100, 0, 0}, {0, 0, 0}, {100, 0, 0}});
        ns = &street("ns", {{0, 0, -100}, {0, 0, 0}, {0, 0, 100}});
        auto& node = scene->createObject("Junction", &root).addComponent<PathNode>();
        node.connect(*ew, 1);
        node.connect(*ns, 1);
    }

    SplinePath& street(const std::string& name, std::vector<Vec3> points) {
        auto& s = scene->createObject(name).addComponent<SplinePath>();
        s.setPoints(std::move(points));
        return s;
    }

    /// A car in the right-hand lane of `s` at `percent`, driving at `speed`.
    SplineTrafficAI& car(SplinePath& s, double percent, float speed) {
        SceneObject& o = scene->createObject("car");
        auto& f = o.addComponent<PathFollower>();
        f.setSpline(&s);
        f.setPlacement({{2.5f, 0.0f}});
        f.setPercent(percent);
        f.setSpeed(speed);
        auto& ai = o.addComponent<SplineTrafficAI>();
        ai.setUp();
        traffic->AllVehicles.emplace_back(&ai);
        return ai;
    }

    Scene* scene;
    TrafficController* traffic = nullptr;
    SplinePath* ew = nullptr;
    SplinePath* ns = nullptr;
};

TEST_F(TownTrafficViewTest, ABusHeldAtAJunctionsMouthLetsACarHeadingInGoFirstUntilItIsWellIn) {
    // The bus drives east through the crossing in its lane; a car comes up the north-south street
    // 40 m short of the middle at town speed (its next 3 s stay clear of the bus's line). Where the bus stands is given by how far its nose is
    // past the place it stops for the junction (1 m short of the line's first point within 9 m of
    // the middle): held there, or crept a little on, it lets the car go first; well in, it drives on.
    struct Case {
        float nosePast; // metres
        bool holds;
    };
    car(*ns, 0.3, 9.5f);
    const std::vector<PathPoint> line = densify({{{-60.0f, 0.0f, -3.0f}}, {{60.0f, 0.0f, -3.0f}}}, 2.0f);
    const DrivingPath path(line);
    float firstNear = 0.0f; // metres along the line to its first point within 9 m of the middle
    for (size_t i = 0; i < line.size(); ++i) {
        if (glm::length(line[i].position) < 9.0f) {
            firstNear = path.distanceAt(i);
            break;
        }
    }
    for (const Case& c : {Case{0.2f, true}, Case{1.0f, true}, Case{1.8f, true}, Case{4.0f, false}}) {
        VehicleController& bus = spawn(*scene, busSpec(), {0.0f, 0.0f, -3.0f}, 90.0f);
        const float nose = TownTrafficView::noseOf(bus);
        const float along = firstNear - 1.0f - nose + c.nosePast;
        bus.transform().setPosition(path.pointAt(along));
        TownTrafficView view;
        ASSERT_TRUE(view.refresh(*engine));
        const float safe = view.safeSpeed(bus, 2.5f, &path, along);
        if (c.holds) EXPECT_EQ(safe, 0.0f) << "nose " << c.nosePast << " m past its stopping place";
        else EXPECT_GT(safe, 100.0f) << "nose " << c.nosePast << " m past its stopping place";
        engine->destroy(bus.sceneObject());
        runFrames(1);
    }
}

} // namespace
} // namespace hh::test
