#include "scenes/street_dressing.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "scenes/content.h"
#include "scenes/scene_kit.h"
#include "scenes/world_builder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace hh {

namespace {

Vec3 flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }
Vec3 rightOf(const Vec3& d) { return {d.z, 0.0f, -d.x}; }

/// A looks-only part: no collider, and flat paint casts no shadow.
SceneObject& part(Scene& s, const std::string& name, SceneObject& parent, const Vec3& at, const Vec3& size, Material& m,
                  bool shadows = true, MeshShape shape = MeshShape::Box, float yaw = 0.0f) {
    ShapeSpec p;
    p.shape = shape;
    p.size = size;
    p.position = at;
    p.yaw = yaw;
    p.castShadows = shadows;
    return shapeObject(s, name, &parent, p, m);
}

struct TownRoad {
    Vec3 a, b, dir;
    float length = 0.0f, width = 10.0f;
};

std::vector<TownRoad> townRoads(const WorldLayout& w) {
    std::vector<TownRoad> out;
    for (const Road& r : w.roads) {
        if (r.country) continue;
        TownRoad t;
        t.a = w.nodes[static_cast<size_t>(r.from)].position;
        t.b = w.nodes[static_cast<size_t>(r.to)].position;
        t.length = glm::length(flat(t.b - t.a));
        if (t.length < 1.0f) continue;
        t.dir = flat(t.b - t.a) / t.length;
        t.width = r.width;
        out.push_back(t);
    }
    return out;
}

/// Zebra crossings on every arm of the crossings that have lights (the centre one and the four a block
/// in from the town's corners), each behind a stop line across the lane that comes in.
void crossings(Scene& s, SceneObject& root, const WorldLayout& w, const std::vector<TownRoad>& roads) {
    Engine& e = s.engine();
    Material& paint = material(e, "RoadPaint", {0.95f, 0.95f, 0.92f});
    const Vec2 mid = (w.townMin + w.townMax) * 0.5f;
    const Vec2 quarter = (w.townMax - w.townMin) * 0.25f;
    SceneObject& group = s.createObject("Crossings", &root);
    int made = 0;
    for (const RoadNode& n : w.nodes) {
        const Vec2 off = Vec2(n.position.x, n.position.z) - mid;
        const bool centre = glm::length(off) < 1.0f;
        const bool inner = std::abs(std::abs(off.x) - quarter.x) < 15.0f && std::abs(std::abs(off.y) - quarter.y) < 15.0f;
        if (!centre && !inner) continue;
        for (const TownRoad& r : roads) {
            Vec3 arm;
            if (glm::length(flat(r.a - n.position)) < 1.0f) arm = r.dir;
            else if (glm::length(flat(r.b - n.position)) < 1.0f) arm = -r.dir;
            else continue;
            const float half = r.width * 0.5f;
            SceneObject& x = marker(s, "Zebra" + std::to_string(made++), &group, n.position, yawOf(arm));
            // Local +z runs out along the arm, +x to its right; a car coming in drives along -z.
            const int bars = static_cast<int>((r.width - 1.0f) / 1.1f);
            for (int i = 0; i < bars; ++i) {
                const float across = -half + 0.9f + 1.1f * static_cast<float>(i);
                part(s, "Bar", x, {across, 0.055f, half + 4.7f}, {0.55f, 0.02f, 3.0f}, paint, false);
            }
            // The lane coming in lies on the right of a car driving in (along -z): local -x.
            part(s, "StopLine", x, {-half * 0.5f, 0.055f, half + 2.5f}, {half - 0.3f, 0.02f, 0.4f}, paint, false);
        }
    }
}

/// A bus stop on the pavement beside `at`, facing the road: a glazed shelter with a bench, the stop's
/// sign on its pole and a bin.
void busStop(Scene& s, SceneObject& parent, const std::string& name, const Vec3& at, float yaw) {
    Engine& e = s.engine();
    Material& frame = material(e, "ShelterFrame", {0.22f, 0.32f, 0.3f});
    Material& glass = material(e, "ShelterGlass", {0.55f, 0.7f, 0.78f}, Vec3(0.0f), 0.45f);
    Material& roof = material(e, "ShelterRoof", {0.85f, 0.85f, 0.82f});
    Material& wood = material(e, "BenchWood", {0.55f, 0.36f, 0.2f});
    Material& sign = material(e, "BusStopSign", {0.1f, 0.55f, 0.25f}, {0.03f, 0.12f, 0.05f});
    Material& plate = material(e, "SignWhite", {0.95f, 0.95f, 0.95f});
    Material& bin = material(e, "BinGreen", {0.15f, 0.3f, 0.2f});
    SceneObject& stop = marker(s, name, &parent, at, yaw);
    // Local +z faces the road.
    part(s, "Roof", stop, {0.0f, 2.55f, 0.1f}, {4.4f, 0.12f, 1.8f}, roof);
    part(s, "Back", stop, {0.0f, 1.35f, -0.7f}, {4.0f, 2.1f, 0.04f}, glass, false);
    for (const float side : {-1.0f, 1.0f}) {
        part(s, "Post", stop, {side * 2.05f, 1.25f, -0.7f}, {0.1f, 2.5f, 0.1f}, frame);
        part(s, "End", stop, {side * 2.05f, 1.35f, -0.15f}, {0.04f, 2.1f, 1.1f}, glass, false);
    }
    part(s, "Kick", stop, {0.0f, 0.15f, -0.7f}, {4.0f, 0.3f, 0.06f}, frame, false);
    part(s, "Bench", stop, {0.0f, 0.48f, -0.45f}, {2.6f, 0.08f, 0.42f}, wood, false);
    part(s, "BenchLeg", stop, {0.0f, 0.24f, -0.5f}, {2.3f, 0.46f, 0.06f}, frame, false);
    part(s, "SignPole", stop, {3.0f, 1.5f, 0.6f}, {0.09f, 3.0f, 0.09f}, frame);
    part(s, "Sign", stop, {3.0f, 2.75f, 0.6f}, {0.06f, 0.65f, 0.65f}, sign, false, MeshShape::Cylinder, 90.0f);
    part(s, "Timetable", stop, {3.0f, 1.6f, 0.62f}, {0.45f, 0.6f, 0.04f}, plate, false);
    part(s, "Bin", stop, {-2.9f, 0.45f, 0.4f}, {0.5f, 0.9f, 0.5f}, bin);
}

/// The nearest town road to `p`, and which side of its centre line `p` lies on (+1 right of a - b).
const TownRoad* nearestRoad(const std::vector<TownRoad>& roads, const Vec3& p, float& side, float& along) {
    const TownRoad* best = nullptr;
    float bestD = 1e9f;
    for (const TownRoad& r : roads) {
        const float t = std::clamp(glm::dot(flat(p - r.a), r.dir), 0.0f, r.length);
        const Vec3 onLine = r.a + r.dir * t;
        const float d = glm::length(flat(p - onLine));
        if (d < bestD) {
            bestD = d;
            best = &r;
            along = t;
            side = glm::dot(flat(p - onLine), rightOf(r.dir)) >= 0.0f ? 1.0f : -1.0f;
        }
    }
    return bestD < 12.0f ? best : nullptr;
}

void busStops(Scene& s, SceneObject& root, const GameContent& content, const std::vector<TownRoad>& roads) {
    SceneObject& group = s.createObject("BusStops", &root);
    std::vector<Vec3> placed;
    int made = 0;
    for (const LevelEntry& l : content.levels) {
        if (l.mode != ModeType::Career) continue;
        for (const Vec3& p : {l.start.position, l.destination.position}) {
            float side = 1.0f, along = 0.0f;
            const TownRoad* r = nearestRoad(roads, p, side, along);
            // Where the pavement runs (it stops short of a junction), and not twice at one place.
            if (!r || along < 9.5f || along > r->length - 9.5f) continue;
            along = std::clamp(along, 14.0f, r->length - 14.0f);
            const Vec3 out = rightOf(r->dir) * side;
            const Vec3 at = r->a + r->dir * along + out * (r->width * 0.5f + 2.2f);
            if (std::any_of(placed.begin(), placed.end(), [&](const Vec3& q) { return glm::length(flat(q - at)) < 12.0f; })) continue;
            placed.push_back(at);
            busStop(s, group, "BusStop" + std::to_string(made++), at, yawOf(-out));
        }
    }
}

/// On every town street: a tree in the pavement, a bench and a bin, on alternating sides; a sign at
/// the start of each street (a blue plate on a pole).
void furniture(Scene& s, SceneObject& root, const GameContent& content, const std::vector<TownRoad>& roads) {
    Engine& e = s.engine();
    Material& bark = material(e, "Bark", {0.4f, 0.28f, 0.18f});
    Material* leafMats[] = {&material(e, "Leaves", {0.2f, 0.45f, 0.2f}), &material(e, "LeavesLight", {0.36f, 0.55f, 0.22f}),
                            &material(e, "LeavesDark", {0.13f, 0.33f, 0.18f})};
    Material& wood = material(e, "BenchWood", {0.55f, 0.36f, 0.2f});
    Material& iron = material(e, "ShelterFrame", {0.22f, 0.32f, 0.3f});
    Material& bin = material(e, "BinGreen", {0.15f, 0.3f, 0.2f});
    Material& pole = material(e, "LampPole", {0.25f, 0.27f, 0.3f});
    Material& blue = material(e, "SignBlue", {0.12f, 0.3f, 0.7f});
    Material& red = material(e, "SignRed", {0.8f, 0.1f, 0.08f});
    Material& white = material(e, "SignWhite", {0.95f, 0.95f, 0.95f});
    SceneObject& group = s.createObject("StreetFurniture", &root);
    const auto clear = [&](const Vec3& p) {
        for (const LevelEntry& l : content.levels)
            if (glm::length(flat(p - l.destination.position)) < 14.0f || glm::length(flat(p - l.start.position)) < 14.0f) return false;
        return true;
    };
    for (size_t i = 0; i < roads.size(); ++i) {
        const TownRoad& r = roads[i];
        const float flip = i % 2 == 0 ? 1.0f : -1.0f;
        const Vec3 side = rightOf(r.dir) * flip;
        const float kerb = r.width * 0.5f + 2.6f;
        const float yaw = yawOf(r.dir);
        // A tree a third of the way along, a bench and a bin at two thirds.
        const Vec3 treeAt = r.a + r.dir * (r.length * 0.36f) + side * kerb;
        if (clear(treeAt)) {
            SceneObject& t = marker(s, "StreetTree" + std::to_string(i), &group, treeAt);
            const float h = 5.5f + static_cast<float>(i % 3);
            part(s, "Trunk", t, {0.0f, h * 0.3f, 0.0f}, {0.35f, h * 0.6f, 0.35f}, bark);
            part(s, "Crown", t, {0.0f, h * 0.72f, 0.0f}, Vec3(h * 0.55f, h * 0.5f, h * 0.55f), *leafMats[i % 3], true, MeshShape::Sphere);
        }
        const Vec3 benchAt = r.a + r.dir * (r.length * 0.64f) - side * kerb;
        if (clear(benchAt)) {
            SceneObject& b = marker(s, "Bench" + std::to_string(i), &group, benchAt, yaw + (flip > 0 ? -90.0f : 90.0f));
            part(s, "Seat", b, {0.0f, 0.45f, 0.0f}, {1.8f, 0.08f, 0.45f}, wood, false);
            part(s, "Back", b, {0.0f, 0.75f, -0.22f}, {1.8f, 0.4f, 0.06f}, wood, false);
            part(s, "Legs", b, {0.0f, 0.22f, 0.0f}, {1.6f, 0.44f, 0.08f}, iron, false);
            part(s, "Bin", b, {1.5f, 0.45f, 0.0f}, {0.5f, 0.9f, 0.5f}, bin, false);
        }
        // A street sign where the street leaves its first junction: one-way streets have none, so
        // alternate a no-entry-looking red disc and a blue information plate for variety.
        const Vec3 signAt = r.a + r.dir * 11.0f + rightOf(r.dir) * (r.width * 0.5f + 1.0f);
        if (clear(signAt)) {
            SceneObject& g = marker(s, "RoadSign" + std::to_string(i), &group, signAt, yaw + 180.0f);
            part(s, "Pole", g, {0.0f, 1.25f, 0.0f}, {0.08f, 2.5f, 0.08f}, pole);
            if (i % 2 == 0) {
                part(s, "Plate", g, {0.0f, 2.4f, 0.06f}, {0.04f, 0.7f, 0.7f}, red, false, MeshShape::Cylinder, 90.0f);
                part(s, "Bar", g, {0.0f, 2.4f, 0.09f}, {0.5f, 0.12f, 0.02f}, white, false);
            } else {
                part(s, "Plate", g, {0.0f, 2.3f, 0.06f}, {0.6f, 0.6f, 0.04f}, blue, false);
                part(s, "Arrow", g, {0.0f, 2.3f, 0.09f}, {0.12f, 0.4f, 0.02f}, white, false);
            }
        }
    }
}

/// A wooden post-and-rail fence round each lake, broken where a road comes near.
void lakeFences(Scene& s, SceneObject& root, const WorldLayout& w) {
    Engine& e = s.engine();
    Material& wood = material(e, "FenceWood", {0.5f, 0.38f, 0.26f});
    SceneObject& group = s.createObject("Fences", &root);
    for (size_t k = 0; k < w.lakes.size(); ++k) {
        const auto& lake = w.lakes[k];
        const float radius = lake.radius + 6.0f;
        constexpr int kPanels = 28;
        const float panel = 2.0f * 3.14159265f * radius / kPanels;
        for (int i = 0; i < kPanels; ++i) {
            const float a = 2.0f * 3.14159265f * (static_cast<float>(i) + 0.5f) / kPanels;
            const Vec3 at = lake.center + Vec3(std::cos(a), 0.0f, std::sin(a)) * radius;
            if (distanceToRoads(w, at) < panel + 6.0f) continue;
            const Vec3 tangent(-std::sin(a), 0.0f, std::cos(a));
            SceneObject& f = marker(s, "Fence" + std::to_string(k) + "_" + std::to_string(i), &group, flat(at), yawOf(tangent));
            part(s, "Rails", f, {0.0f, 0.75f, 0.0f}, {0.08f, 0.5f, panel}, wood, false);
            part(s, "Post", f, {0.0f, 0.55f, -panel * 0.5f}, {0.16f, 1.1f, 0.16f}, wood);
        }
    }
}

/// The parking lot's far side: rows of painted bays with parked cars, off the courses' and the
/// slalom's lanes, and a depot of sheds across the road beyond the lot, so that the lot ends in
/// something and not in a grey horizon.
} // namespace

void buildLotSurroundings(Scene& s, SceneObject& root, const GameContent& content) {
    Engine& e = s.engine();
    const WorldLayout& w = content.world;
    const Vec2 lo = w.parkingLotMin, hi = w.parkingLotMax;
    if (!(hi.x > lo.x && hi.y > lo.y)) return;
    Material& lines = material(e, "RoadPaint", {0.95f, 0.95f, 0.92f});
    SceneObject& group = s.createObject("LotSurroundings", &root);
    const float midX = (lo.x + hi.x) * 0.5f;
    float farthest = lo.y;
    for (const LevelEntry& l : content.levels)
        if (l.mode == ModeType::EasyParking || l.mode == ModeType::HardParking)
            farthest = std::max({farthest, l.destination.position.z, l.start.position.z});
    // Two facing rows of bays along the lot's far edge, each side of the middle lane the slalom
    // runs up.
    const float rowZ = hi.y - 9.0f;
    if (rowZ - 6.0f > farthest + 25.0f) {
        const Vec3 colours[] = {{0.75f, 0.1f, 0.1f}, {0.85f, 0.85f, 0.82f}, {0.15f, 0.15f, 0.17f}, {0.2f, 0.45f, 0.25f},
                                {0.1f, 0.3f, 0.7f}};
        Random rng(7);
        Material& glass = material(e, "CarGlass", {0.25f, 0.3f, 0.38f});
        Material& tyre = material(e, "Tyre", {0.08f, 0.08f, 0.08f});
        int bays = 0, cars = 0;
        // A parked car in three boxes: a solid body, the glasshouse, and a dark box under the body that
        // reads as the wheels from across the lot.
        const auto parkedCar = [&](const Vec3& at, float yaw) {
            SceneObject& car = marker(s, "LotCar" + std::to_string(cars), &group, at, yaw);
            const size_t paint = static_cast<size_t>(cars++) % std::size(colours);
            ShapeSpec body;
            body.size = {1.8f, 0.8f, 4.3f};
            body.position = {0.0f, 0.75f, 0.0f};
            body.solid = Solid::Static;
            shapeObject(s, "Body", &car, body, material(e, "LotCarPaint" + std::to_string(paint), colours[paint]));
            part(s, "Cabin", car, {0.0f, 1.45f, -0.25f}, {1.6f, 0.62f, 2.2f}, glass, false);
            part(s, "Wheels", car, {0.0f, 0.3f, 0.0f}, {1.86f, 0.6f, 3.4f}, tyre, false);
        };
        const Vec2 runs[] = {{lo.x + 12.0f, midX - 30.0f}, {midX + 30.0f, hi.x - 12.0f}};
        for (const Vec2& run : runs) {
            const float from = run.x, to = run.y;
            for (float x = from; x <= to + 0.01f; x += 3.5f) {
                part(s, "BayLine" + std::to_string(bays++), group, {x, 0.055f, rowZ}, {0.15f, 0.02f, 5.5f}, lines, false);
                if (x + 3.5f > to + 0.01f || rng.range(0, 3) == 0) continue;
                const float yaw = rng.range(0, 2) == 0 ? 0.0f : 180.0f;
                parkedCar({x + 1.75f, 0.0f, rowZ + rng.range(-0.3f, 0.3f)}, yaw);
            }
            part(s, "RowLine", group, {(from + to) * 0.5f, 0.055f, rowZ - 2.75f}, {to - from, 0.02f, 0.15f}, lines, false);
        }
    }
    // A row of trees just inside the hedge all round, which closes the view across the lot. Clear of
    // the courses' start and end points and of the slalom's lane up the middle.
    Material& bark = material(e, "Bark", {0.4f, 0.28f, 0.18f});
    Material* greens[] = {&material(e, "Leaves", {0.2f, 0.45f, 0.2f}), &material(e, "LeavesDark", {0.13f, 0.33f, 0.18f})};
    int trees = 0;
    const Vec2 half((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f);
    const Vec3 centre((lo.x + hi.x) * 0.5f, 0.0f, (lo.y + hi.y) * 0.5f);
    for (int k = 0; k < 4; ++k) {
        const bool alongX = k < 2;
        const float sign = k % 2 == 0 ? -1.0f : 1.0f;
        const float run = alongX ? half.x : half.y;
        for (float t = -run + 6.0f; t < run - 5.0f; t += 30.0f) {
            const Vec3 at = centre + (alongX ? Vec3(t, 0.0f, sign * (half.y - 3.0f)) : Vec3(sign * (half.x - 3.0f), 0.0f, t));
            if (std::abs(at.x - midX) < 35.0f) continue;
            bool clear = true;
            for (const LevelEntry& l : content.levels)
                clear = clear && glm::length(flat(at - l.destination.position)) > 20.0f && glm::length(flat(at - l.start.position)) > 20.0f;
            if (!clear) continue;
            const float h = 8.0f + static_cast<float>(trees % 4);
            SceneObject& tree = marker(s, "LotTree" + std::to_string(trees), &group, at);
            part(s, "Trunk", tree, {0.0f, h * 0.25f, 0.0f}, {0.5f, h * 0.5f, 0.5f}, bark);
            part(s, "Crown", tree, {0.0f, h * 0.68f, 0.0f}, Vec3(h * 0.62f, h * 0.6f, h * 0.62f), *greens[static_cast<size_t>(trees++ % 2)],
                 true, MeshShape::Sphere);
        }
    }
    // The depot across the road north of the lot: sheds with a window grid and roller doors.
    Material& shed = material(e, "DepotShed", {0.62f, 0.64f, 0.6f});
    shed.facade = Vec4(4.5f, 4.0f, 0.2f, 0.0f);
    shed.detail = DetailTexture::Brick;
    Material& roof = material(e, "DepotRoof", {0.35f, 0.18f, 0.15f});
    Material& door = material(e, "RollerDoor", {0.4f, 0.42f, 0.45f});
    int sheds = 0;
    for (float x = lo.x + 10.0f; x < hi.x - 30.0f; x += 58.0f) {
        const Vec3 at{x + 25.0f, 0.0f, hi.y + 50.0f};
        const Vec3 size{44.0f, 9.0f + static_cast<float>(sheds % 3) * 2.5f, 24.0f};
        if (distanceToRoads(w, at) < size.z * 0.5f + 8.0f) continue;
        ShapeSpec body;
        body.size = size;
        body.position = at + Vec3(0.0f, size.y * 0.5f, 0.0f);
        body.solid = Solid::Static;
        SceneObject& b = shapeObject(s, "DepotShed" + std::to_string(sheds++), &group, body, shed);
        part(s, "Roof", b, {0.0f, size.y * 0.5f + 0.9f, 0.0f}, {size.x + 0.8f, 1.8f, size.z + 0.8f}, roof, true, MeshShape::Box);
        for (const float dx : {-12.0f, 0.0f, 12.0f})
            part(s, "Door", b, {dx, -size.y * 0.5f + 2.5f, -size.z * 0.5f - 0.03f}, {7.0f, 5.0f, 0.06f}, door, false);
    }
}

void buildStreetDressing(Scene& s, SceneObject& root, const GameContent& content) {
    const std::vector<TownRoad> roads = townRoads(content.world);
    crossings(s, root, content.world, roads);
    busStops(s, root, content, roads);
    furniture(s, root, content, roads);
    lakeFences(s, root, content.world);
}

} // namespace hh
