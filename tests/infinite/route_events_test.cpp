// Route events of highway cars: the lane-change events of their road set's table and the two
// end-of-path events, attached to the mover's waypoints.
#include "fixtures/engine_fixture.h"
#include "infinite/car_ai_auto_get_next_path.h"
#include "infinite/car_ai_controller.h"
#include "platform/core/scene_object.h"
#include "platform/paths/waypoint_path.h"
#include "platform/paths/waypoint_path_mover.h"

#include <map>
#include <string>

namespace hh::test {
namespace {

// Builds road sets in an empty scene, attaches a car's route events and checks them in two ways:
// by counting listeners per waypoint, and by driving the car while watching its indicator lamp and
// its checking flag. The expected events depend on the set's tag and the path's name, so the tag,
// the path and the car have to be in place under one road set before attachRouteEvents runs.
class RouteEventsTest : public EngineTest {
protected:
    RouteEventsTest() { scene = &loadScene(0, [](Scene&) {}); }

    /// Listeners per waypoint of a car on path `name` (of `points` waypoints) of a road set tagged `tag`.
    std::map<int, int> eventsOf(const std::string& tag, const std::string& name, int points) {
        // Each call adds a road set and leaves the earlier ones in the scene, so a car must get
        // the events of its own set, not of the first one found.
        SceneObject& set = scene->createObject("RoadSet");
        set.tag = tag;
        SceneObject& group = scene->createObject("Paths", &set);
        SceneObject& cars = scene->createObject("Cars", &set);
        auto& path = scene->createObject(name, &group).addComponent<WaypointPath>();
        for (int i = 0; i < points; ++i) path.points.push_back({0.0f, 0.0f, 2.0f * static_cast<float>(i)});
        SceneObject& car = scene->createObject("car", &cars);
        auto& mv = car.addComponent<WaypointPathMover>();
        mv.path = path;
        car.addComponent<CarAiController>();
        car.addComponent<CarAiIAutoGetNextPath>().attachRouteEvents();
        std::map<int, int> out;
        // Waypoints without a listener are left out, so an expected map has to name every waypoint
        // that has one.
        for (int i = 0; i < static_cast<int>(mv.waypointEvents.size()); ++i)
            if (int n = mv.waypointEvents[static_cast<size_t>(i)].count()) out[i] = n;
        return out;
    }
    Scene* scene = nullptr;
};

TEST_F(RouteEventsTest, EachRoadSetsPathsGetTheirLaneChanges) {
    struct Case {
        const char* tag;
        const char* path;
        int points;
        std::map<int, int> events;
    };
    // Lane changes come in groups of four waypoints, such as 13, 18, 19 and 22. The end events sit
    // on the last two waypoints: 89 and 90 of 91 points, 28 and 29 of 30.
    const Case cases[] = {
        {"RoadSet0", "Path1#2", 91, {{13, 1}, {18, 1}, {19, 1}, {22, 1}, {34, 1}, {40, 1}, {41, 1}, {43, 1}, {55, 1}, {60, 1}, {61, 1},
                                     {63, 1}, {75, 1}, {80, 1}, {81, 1}, {83, 1}, {89, 1}, {90, 1}}},
        {"RoadSet1", "Path1", 91, {{89, 1}, {90, 1}}}, // only the end of the path
        {"RoadSet2", "Path2", 91, {{9, 1}, {13, 1}, {14, 1}, {16, 1}, {39, 1}, {43, 1}, {44, 1}, {46, 1}, {89, 1}, {90, 1}}},
        // A path too short for the table keeps the entries before the first that does not fit.
        {"RoadSet2", "Path1#1", 30, {{3, 1}, {8, 1}, {9, 1}, {11, 1}, {27, 1}, {28, 1}, {29, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(eventsOf(c.tag, c.path, c.points), c.events) << c.tag << " " << c.path;
}

TEST_F(RouteEventsTest, ARightLaneChangeBlinksTheRightIndicatorUntilItsEnd) {
    SceneObject& set = scene->createObject("RoadSet");
    set.tag = "RoadSet0";
    auto& path = scene->createObject("Path1#2", &scene->createObject("Paths", &set)).addComponent<WaypointPath>();
    for (int i = 0; i < 91; ++i) path.points.push_back({0.0f, 0.0f, 2.0f * static_cast<float>(i)});
    SceneObject& car = scene->createObject("car", &scene->createObject("Cars", &set));
    auto& mv = car.addComponent<WaypointPathMover>();
    mv.path = path;
    // Keeps the car still during the first frame, so that startPoint can be set before the move
    // begins.
    mv.moveOnStart = false;
    auto& ai = car.addComponent<CarAiController>();
    SceneObject& lamps = scene->createObject("IndicatorLights", &car);
    scene->createObject("Left", &lamps).setActive(false);
    scene->createObject("Right", &lamps).setActive(false);
    ai.IndicatorLightsparent = &lamps;
    auto& route = car.addComponent<CarAiIAutoGetNextPath>();
    runFrames(1);
    route.attachRouteEvents();
    mv.startPoint = 12;
    mv.startMove();
    mv.changeSpeed(2.0f); // a waypoint a second
    bool blinkedBefore13 = false, blinkedBetween = false, blinkedAfter = false, checkedRight = false, checkedOutside = false;
    // At sixty frames a second this is 14 seconds, which takes the car from waypoint 12 to about
    // 26: past the end of the first lane change at 22, but short of the next one at 34.
    for (int f = 0; f < 60 * 14; ++f) {
        runFrames(1);
        const int p = mv.currentPoint();
        const bool lit = ai.rightLampOn();
        // A blinking lamp is dark part of the time, so the readings are gathered over many frames.
        // Waypoint 22 is not judged, because the blinking ends there.
        if (p < 13) blinkedBefore13 |= lit;
        else if (p < 22) blinkedBetween |= lit;
        else if (p >= 23) blinkedAfter |= lit;
        if (p == 18) checkedRight |= ai.startCheckingRight;
        if (p < 18 || p >= 19) checkedOutside |= ai.startCheckingRight;
    }
    EXPECT_FALSE(blinkedBefore13);
    EXPECT_TRUE(blinkedBetween);
    EXPECT_FALSE(blinkedAfter);
    EXPECT_TRUE(checkedRight);
    EXPECT_FALSE(checkedOutside);
    EXPECT_FALSE(ai.leftLampOn());
}

} // namespace
} // namespace hh::test
