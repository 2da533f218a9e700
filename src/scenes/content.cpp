#include "scenes/content.h"

#include "scenes/content_reader.h"

#include <map>
#include <set>
#include <unistd.h>

namespace hh {

namespace fs = std::filesystem;

fs::path defaultContentDir() {
    // An installed game keeps content next to the program; a build tree reads the source tree's.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& candidate : {exe.parent_path() / "content", exe.parent_path().parent_path() / "content"}) {
            if (fs::exists(candidate / "levels.json")) return candidate;
        }
    }
    return fs::path(HH_SOURCE_DIR) / "content";
}

namespace {

std::string shown(const fs::path& dir, const char* name) { return (dir / name).string(); }

float f(double v) { return static_cast<float>(v); }

void checkInside(const WorldLayout& w, const JsonField& at, const Vec3& p) {
    if (!w.inside(p)) {
        at.fail("position (" + std::to_string(static_cast<int>(p.x)) + ", " + std::to_string(static_cast<int>(p.z)) +
                ") is outside the world (x " + std::to_string(static_cast<int>(w.boundsMin.x)) + ".." +
                std::to_string(static_cast<int>(w.boundsMax.x)) + ", z " + std::to_string(static_cast<int>(w.boundsMin.y)) +
                ".." + std::to_string(static_cast<int>(w.boundsMax.y)) + ")");
    }
}

Vec2 vec2(const JsonField& j) {
    const auto parts = j.items();
    if (parts.size() != 2) j.fail("should be [x, z]");
    return {f(parts[0].number()), f(parts[1].number())};
}

WorldLayout readWorld(const fs::path& dir) {
    const std::string name = shown(dir, "world.json");
    const nlohmann::json doc = JsonField::parseFile(dir / "world.json", name);
    const JsonField root(doc, name, "");
    WorldLayout w;
    const JsonField bounds = root.field("bounds");
    w.boundsMin = vec2(bounds.field("min"));
    w.boundsMax = vec2(bounds.field("max"));
    if (w.boundsMin.x >= w.boundsMax.x || w.boundsMin.y >= w.boundsMax.y) bounds.fail("min should be below max");

    std::map<std::string, int> ids;
    for (const JsonField& n : root.array("roadNodes")) {
        RoadNode node;
        node.id = n.string("id");
        node.position = n.point("at");
        if (!ids.emplace(node.id, static_cast<int>(w.nodes.size())).second) n.field("id").fail("'" + node.id + "' is used twice");
        checkInside(w, n.field("at"), node.position);
        w.nodes.push_back(node);
    }
    for (const JsonField& r : root.array("roads")) {
        Road road;
        for (const char* end : {"from", "to"}) {
            const std::string id = r.string(end);
            auto it = ids.find(id);
            if (it == ids.end()) r.field(end).fail("no road node is called '" + id + "'");
            (std::string(end) == "from" ? road.from : road.to) = it->second;
        }
        if (road.from == road.to) r.field("to").fail("a road needs two different ends");
        road.width = f(r.number("width", 10.0));
        if (road.width < 4.0f || road.width > 40.0f) r.field("width").fail("should be 4 to 40 metres");
        const std::string kind = r.string("kind", "street");
        if (kind != "street" && kind != "country") r.field("kind").fail("should be \"street\" or \"country\"");
        road.country = kind == "country";
        w.roads.push_back(road);
    }
    if (auto river = root.optionalField("river")) {
        for (const JsonField& p : river->array("path")) w.riverPath.push_back(p.vec3());
        if (w.riverPath.size() < 2) river->field("path").fail("needs at least two points");
        w.riverWidth = f(river->number("width", 40.0));
    }
    if (root.has("lakes")) {
        for (const JsonField& l : root.array("lakes")) {
            WorldLayout::Lake lake;
            lake.center = l.point("center");
            lake.radius = f(l.number("radius"));
            checkInside(w, l.field("center"), lake.center);
            w.lakes.push_back(lake);
        }
    }
    const JsonField lot = root.field("parkingLot");
    w.parkingLotMin = vec2(lot.field("min"));
    w.parkingLotMax = vec2(lot.field("max"));
    const JsonField town = root.field("town");
    w.townMin = vec2(town.field("min"));
    w.townMax = vec2(town.field("max"));
    w.townSeed = town.integer("seed", 1);
    return w;
}

GroundPose readPose(const JsonField& j, const WorldLayout& w) {
    GroundPose p;
    p.position = j.point("position");
    p.yaw = f(j.number("yaw", 0.0));
    checkInside(w, j.field("position"), p.position);
    return p;
}

LevelObject::Kind objectKind(const JsonField& j) {
    static const std::map<std::string, LevelObject::Kind> kinds{
        {"cone", LevelObject::Kind::Cone},   {"barrier", LevelObject::Kind::Barrier},
        {"parkedCar", LevelObject::Kind::ParkedCar}, {"crate", LevelObject::Kind::Crate},
        {"water", LevelObject::Kind::Water}, {"wall", LevelObject::Kind::Wall},
        {"bollard", LevelObject::Kind::Bollard}};
    const std::string s = j.string();
    auto it = kinds.find(s);
    if (it == kinds.end()) j.fail("unknown object type '" + s + "' (cone, barrier, parkedCar, crate, water, wall, bollard)");
    return it->second;
}

LevelEntry readLevel(const JsonField& j, const WorldLayout& w, bool freeRoam) {
    LevelEntry l;
    l.name = j.string("name");
    const JsonField modeField = j.field("mode");
    const auto mode = modeTypeFromString(modeField.string());
    if (!mode) modeField.fail("unknown mode '" + modeField.string() + "' (EasyParking, Career, HardParking, FreeRoam, Multiplayer)");
    l.mode = *mode;
    if (freeRoam && l.mode != ModeType::FreeRoam) modeField.fail("the free-roam level should have the mode FreeRoam");
    if (!freeRoam && (l.mode == ModeType::InfiniteDrive || l.mode == ModeType::FreeRoam))
        modeField.fail("the gameplay scene's level list holds career and parking levels only");
    l.start = readPose(j.field("start"), w);
    if (l.mode != ModeType::FreeRoam) l.destination = readPose(j.field("destination"), w);
    if (j.has("checkpoints")) {
        for (const JsonField& c : j.array("checkpoints")) {
            const Vec3 p = c.vec3();
            checkInside(w, c, p);
            l.checkpoints.push_back(p);
        }
    }
    if (l.mode == ModeType::Career && l.checkpoints.empty()) j.field("checkpoints").fail("a career level needs checkpoints");
    if (j.has("objects")) {
        for (const JsonField& o : j.array("objects")) {
            LevelObject obj;
            obj.kind = objectKind(o.field("type"));
            obj.position = o.point("position");
            obj.yaw = f(o.number("yaw", 0.0));
            checkInside(w, o.field("position"), obj.position);
            if (obj.kind == LevelObject::Kind::Water || obj.kind == LevelObject::Kind::Wall) obj.size = o.point("size", false);
            l.objects.push_back(obj);
        }
    }
    l.toLoadTraffic = j.boolean("toLoadTraffic");
    l.toShowAds = j.boolean("toShowAds", true);
    l.hitsAllowed = j.integer("hitsAllowed", 0);
    const bool parking = l.mode == ModeType::EasyParking || l.mode == ModeType::HardParking;
    if (parking && l.hitsAllowed < 1) j.field("hitsAllowed").fail("a parking level needs at least 1 hit allowed");
    if (auto cam = j.optionalField("introCamera")) {
        CameraPose c;
        c.position = cam->vec3("position");
        c.yaw = f(cam->number("yaw", 0.0));
        c.pitch = f(cam->number("pitch", 20.0));
        l.introCamera = c;
    }
    l.reverseParking = j.boolean("reverseParking", false);
    l.angleCheck = j.boolean("angleCheck", false);
    l.speedCheck = j.boolean("speedCheck", true);
    if (j.has("guide")) {
        for (const JsonField& g : j.array("guide")) {
            GuidePoint gp;
            gp.position = g.point("at");
            gp.reverse = g.boolean("reverse", false);
            checkInside(w, g.field("at"), gp.position);
            l.guide.push_back(gp);
        }
    }
    return l;
}

void readLevels(const fs::path& dir, GameContent& c) {
    const std::string name = shown(dir, "levels.json");
    const nlohmann::json doc = JsonField::parseFile(dir / "levels.json", name);
    const JsonField root(doc, name, "");
    const auto levels = root.array("levels");
    if (levels.empty()) root.field("levels").fail("needs at least one level");
    for (const JsonField& l : levels) c.levels.push_back(readLevel(l, c.world, false));
    c.freeRoam = readLevel(root.field("freeRoam"), c.world, true);
}

void readVehicles(const fs::path& dir, GameContent& c) {
    const std::string name = shown(dir, "vehicles.json");
    const nlohmann::json doc = JsonField::parseFile(dir / "vehicles.json", name);
    const JsonField root(doc, name, "");
    std::set<std::string> ids;
    for (const JsonField& v : root.array("vehicles")) {
        VehicleEntry e;
        e.id = v.string("id");
        if (e.id.empty() || !ids.insert(e.id).second) v.field("id").fail("should be a unique, non-empty name");
        e.name = v.string("name");
        e.price = v.integer("price");
        if (e.price < 0) v.field("price").fail("should be 0 or more");
        e.kind = v.string("kind");
        if (e.kind != "bus" && e.kind != "truck") v.field("kind").fail("should be \"bus\" or \"truck\"");
        const JsonField h = v.field("handling");
        const auto positive = [&](const char* key, float lo, float hi) {
            const float x = f(h.number(key));
            if (x < lo || x > hi)
                h.field(key).fail("should be between " + std::to_string(static_cast<int>(lo)) + " and " +
                                  std::to_string(static_cast<int>(hi)));
            return x;
        };
        e.massKg = positive("massKg", 1000, 60000);
        e.length = positive("length", 4, 20);
        e.width = positive("width", 1.5f, 3.0f);
        e.height = positive("height", 1.5f, 4.5f);
        e.wheelbase = positive("wheelbase", 2, 12);
        if (e.wheelbase >= e.length) h.field("wheelbase").fail("should be shorter than the length");
        e.maxSpeedKmh = positive("maxSpeedKmh", 20, 160);
        e.engineTorque = positive("engineTorque", 200, 5000);
        e.brakeDeceleration = positive("brakeDeceleration", 2, 12);
        e.maxSteerDeg = positive("maxSteerDeg", 10, 60);
        if (v.has("color")) e.color = v.point("color", false);
        c.vehicles.push_back(e);
    }
    if (c.vehicles.empty()) root.field("vehicles").fail("needs at least one vehicle");
}

} // namespace

GameContent loadContent(const fs::path& dir) {
    GameContent c;
    c.dir = dir;
    c.world = readWorld(dir);
    readLevels(dir, c);
    readVehicles(dir, c);
    return c;
}

} // namespace hh
