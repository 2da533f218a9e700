/*
 * Turns the mission setups of the content file into typed structs, with limits on the numbers and
 * list lengths, and computes the tanker's rounded path. The check functions and the mission
 * builders go through the same readers, so a level is checked by the rules it is later built with.
 * Checking also demands a career level, because these missions end in the career bay.
 */
#include "scenes/fuel_food_missions.h"

#include <algorithm>

namespace hh {

namespace {
// Half the side of the allowed square: x and z may run from -2000 to 2000.
constexpr float kWorldHalf = 2000.0f;
}

Vec3 readGroundPoint(const JsonField& point) {
    return point.vec3(PointForm::XZOrXYZ, Vec3(-kWorldHalf, -50.0f, -kWorldHalf), Vec3(kWorldHalf, 200.0f, kWorldHalf));
}

GroundPose readGroundPose(const JsonField& pose) {
    GroundPose p;
    p.position = readGroundPoint(pose.field("position"));
    p.yaw = static_cast<float>(pose.numberOr("yaw", 0.0, -360.0, 360.0));
    return p;
}

JsonField missionSetupField(const LevelEntry& level) {
    // The last argument is the place named in error messages, for example
    // levels['Harbour'].missionSetup for a level of that name.
    return JsonField(level.missionSetup, "content/levels.json", "levels['" + level.name + "'].missionSetup");
}

namespace {
std::vector<GroundPose> poses(const JsonField& setup, const std::string& key, std::size_t most) {
    const std::vector<JsonField> items = setup.array(key);
    // Both limits are reported on the list itself, while a bad pose is reported on its own item by
    // readGroundPose.
    if (items.empty()) setup.field(key).fail("should list at least one");
    if (items.size() > most) setup.field(key).fail("should list at most " + std::to_string(most));
    std::vector<GroundPose> out;
    for (const JsonField& i : items) out.push_back(readGroundPose(i));
    return out;
}
} // namespace

FuelSharingSetup readFuelSharingSetup(const JsonField& setup) {
    FuelSharingSetup s;
    s.friendly = readGroundPose(setup.field("friendly"));
    const std::vector<JsonField> route = setup.array("route");
    if (route.empty()) setup.field("route").fail("should list at least one point for the tanker to drive to");
    if (route.size() > 64) setup.field("route").fail("should list at most 64 points");
    for (const JsonField& p : route) s.route.push_back(readGroundPoint(p));
    s.maxDistance = static_cast<float>(setup.numberOr("maxDistance", 36.0, 12.0, 200.0));
    s.speed = static_cast<float>(setup.numberOr("speed", 7.0, 1.0, 20.0));
    return s;
}

// The path starts at the waiting place and ends at the last route point, both kept exactly; only
// the corners between them are rounded. With a single route point there is no corner and the path
// is just those two points.
std::vector<Vec3> tankerPath(const FuelSharingSetup& setup, float radius) {
    std::vector<Vec3> corners{setup.friendly.position};
    corners.insert(corners.end(), setup.route.begin(), setup.route.end());
    std::vector<Vec3> out{corners.front()};
    for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
        const Vec3 a = corners[i - 1], b = corners[i], c = corners[i + 1];
        const float in = glm::length(b - a), outLen = glm::length(c - b);
        // At most 45 percent of either leg, so the curves at both ends of a leg use no more than
        // 90 percent of it and cannot overlap. With radius 9 and legs of 10 m and 40 m, r is
        // min(9, 4.5, 18) = 4.5.
        const float r = std::min({radius, in * 0.45f, outLen * 0.45f});
        // Too short a leg keeps its sharp corner. This also catches a repeated point, whose leg of
        // length 0 would otherwise be divided by below.
        if (r < 0.5f) {
            out.push_back(b);
            continue;
        }
        // A quadratic curve from r before the corner to r after it.
        const Vec3 p0 = b + (a - b) / in * r, p2 = b + (c - b) / outLen * r;
        // Seven points: t = 0 gives p0, t = 1 gives p2, and t = 0.5 gives a quarter of each plus
        // half of b, which cuts inside the corner.
        for (int k = 0; k <= 6; ++k) {
            const float t = static_cast<float>(k) / 6.0f;
            out.push_back((1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * b + t * t * p2);
        }
    }
    if (corners.size() > 1) out.push_back(corners.back());
    return out;
}

RefuelSetup readRefuelSetup(const JsonField& setup) {
    RefuelSetup s;
    s.tanks = poses(setup, "tanks", 8);
    s.fillSeconds = static_cast<float>(setup.numberOr("fillSeconds", 4.0, 0.5, 60.0));
    return s;
}

FoodTruckSetup readFoodTruckSetup(const JsonField& setup) {
    FoodTruckSetup s;
    s.stalls = poses(setup, "stalls", 8);
    s.customers = static_cast<int>(setup.integerOr("customers", 2, 1, 4));
    // Walkways are optional, unlike stalls: without the field the list stays empty.
    if (setup.has("walkways")) {
        const std::vector<JsonField> ways = setup.array("walkways");
        if (ways.size() > 8) setup.field("walkways").fail("should list at most 8");
        for (const JsonField& w : ways) {
            Walkway way{readGroundPoint(w.field("from")), readGroundPoint(w.field("to"))};
            // The length also keeps the two ends apart, which buildWalkway needs to get a
            // direction.
            if (glm::length(way.to - way.from) < 10.0f) w.fail("should be at least 10 m long");
            s.walkways.push_back(way);
        }
    }
    return s;
}

CargoPlaneSetup readCargoPlaneSetup(const JsonField& setup) {
    CargoPlaneSetup s;
    s.plane = readGroundPose(setup.field("plane"));
    return s;
}

namespace {
void needsDestination(const LevelEntry& level, const JsonField& setup) {
    if (level.mode != ModeType::Career) setup.fail("a " + level.mission + " mission is played in a career level");
}
} // namespace

void checkFuelSharingSetup(const LevelEntry& level, const JsonField& setup) {
    // The mode is tested first; the setup is then read only for the errors this raises, and the
    // result is dropped.
    needsDestination(level, setup);
    (void)readFuelSharingSetup(setup);
}

void checkRefuelSetup(const LevelEntry& level, const JsonField& setup) {
    needsDestination(level, setup);
    (void)readRefuelSetup(setup);
}

void checkFoodTruckSetup(const LevelEntry& level, const JsonField& setup) {
    needsDestination(level, setup);
    (void)readFoodTruckSetup(setup);
}

void checkCargoPlaneSetup(const LevelEntry& level, const JsonField& setup) {
    needsDestination(level, setup);
    (void)readCargoPlaneSetup(setup);
}

} // namespace hh
