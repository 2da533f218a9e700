/*
 * Turns the text of the content files into one checked GameContent: the world, the garage, the
 * levels and the optional portrait courses. loadContent reads the files, and parseContent works on
 * their text, calling the readers in a fixed order because later ones check against what earlier
 * ones filled in. Values are read through JsonField, which carries the file name and the path
 * inside it, so a failed check can name the entry. The readers count on fail() not returning:
 * several use an iterator or optional right after the check that would have failed on it.
 */
#include "scenes/content.h"

#include "scenes/content_reader.h"
#include "scenes/mission_content.h"
#include "scenes/portrait_content.h"

#include <algorithm>
#include <map>
#include <set>
#include <unistd.h>

namespace hh {

namespace fs = std::filesystem;

// Tries two folders by the program's real path, then the source tree. For /opt/game/bin/hh these
// are /opt/game/bin/content and /opt/game/content. A folder counts only when it holds levels.json,
// so an unrelated folder of the same name is passed over.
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

// The ranges every size and position is checked against: a world a few kilometres across, with
// room above and below the ground for bridges, river beds and cameras.
constexpr float kWorldLimit = 4000.0f;  // |x| and |z| of the world's bounds
// Wider than kWorldLimit, so a point that merely lies outside the world passes the number check
// and reaches checkInside, whose message gives the actual bounds: x = 5000 fails there, x = 200000
// already at the number.
constexpr float kFar = 100000.0f;       // a coordinate beyond this is no place at all
constexpr float kMinHeight = -50.0f;
constexpr float kMaxHeight = 500.0f;
constexpr float kMaxLotSide = 1000.0f;
constexpr float kMaxTownSide = 2000.0f;
constexpr double kMaxPrice = 10'000'000.0;
constexpr size_t kMaxLevelObjects = 2000; // far more than a course holds; bounds a row with a tiny spacing

// Height is limited here, from -50 to 500, because the world's bounds cover x and z only.
const Vec3 kPlaceLo{-kFar, kMinHeight, -kFar};
const Vec3 kPlaceHi{kFar, kMaxHeight, kFar};

std::string shown(const fs::path& dir, const char* name) { return (dir / name).string(); }

float f(double v) { return static_cast<float>(v); }

std::string metres(float v) { return shownNumber(static_cast<double>(v)); }

void checkInside(const WorldLayout& w, const JsonField& at, const Vec3& p) {
    if (!w.inside(p)) {
        at.fail("position (" + metres(p.x) + ", " + metres(p.z) + ") is outside the world (x " + metres(w.boundsMin.x) +
                ".." + metres(w.boundsMax.x) + ", z " + metres(w.boundsMin.y) + ".." + metres(w.boundsMax.y) + ")");
    }
}

/// A place in the world: [x, z] or [x, y, z] inside the world's bounds.
Vec3 place(const JsonField& j, const WorldLayout& w, PointForm form = PointForm::XZOrXYZ) {
    // The number ranges come first, then the bounds, so w must already have its bounds when this
    // is called.
    const Vec3 p = j.vec3(form, kPlaceLo, kPlaceHi);
    checkInside(w, j, p);
    return p;
}

// Takes exactly two numbers, each from -limit to limit; z lands in the y of the result.
Vec2 vec2(const JsonField& j, float limit) {
    const auto parts = j.items();
    if (parts.size() != 2) j.fail("should be [x, z]");
    return {f(parts[0].number(-limit, limit)), f(parts[1].number(-limit, limit))};
}

/// A rectangle [min, max] inside the world, no wider than `maxSide` on either axis.
void area(const JsonField& j, const WorldLayout& w, float maxSide, Vec2& lo, Vec2& hi) {
    // Both corners must lie in the world before their order and size are looked at. Equal corners
    // on either axis fail too, so an accepted rectangle has a real width and depth.
    lo = vec2(j.field("min"), kFar);
    hi = vec2(j.field("max"), kFar);
    checkInside(w, j.field("min"), Vec3(lo.x, 0.0f, lo.y));
    checkInside(w, j.field("max"), Vec3(hi.x, 0.0f, hi.y));
    if (lo.x >= hi.x || lo.y >= hi.y) j.fail("min should be below max");
    if (hi.x - lo.x > maxSide || hi.y - lo.y > maxSide)
        j.fail("should be at most " + metres(maxSide) + " metres on a side, is " + metres(hi.x - lo.x) + " by " +
               metres(hi.y - lo.y));
}

// Reads the bounds first, as the places after them are checked against them, and the road nodes
// before the roads, which refer to them by name. Names become indices into w.nodes here, so a Road
// holds numbers and not strings.
WorldLayout readWorld(std::string_view text, const std::string& name) {
    const nlohmann::json doc = JsonField::parseText(text, name);
    const JsonField root(doc, name, "");
    WorldLayout w;
    const JsonField bounds = root.field("bounds");
    w.boundsMin = vec2(bounds.field("min"), kWorldLimit);
    w.boundsMax = vec2(bounds.field("max"), kWorldLimit);
    if (w.boundsMin.x >= w.boundsMax.x || w.boundsMin.y >= w.boundsMax.y) bounds.fail("min should be below max");

    std::map<std::string, int> ids;
    for (const JsonField& n : root.array("roadNodes")) {
        RoadNode node;
        node.id = n.string("id");
        node.position = place(n.field("at"), w);
        // The size before push_back is the index this node is about to get: 0 for the first, 1 for
        // the second. emplace leaves an existing id alone and reports false, which is how a
        // repeated one is caught.
        if (!ids.emplace(node.id, static_cast<int>(w.nodes.size())).second) n.field("id").fail("'" + node.id + "' is used twice");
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
        road.width = f(r.numberOr("width", 10.0, 4.0, 40.0));
        const std::string kind = r.stringOr("kind", "street");
        if (kind != "street" && kind != "country") r.field("kind").fail("should be \"street\" or \"country\"");
        road.country = kind == "country";
        w.roads.push_back(road);
    }
    if (auto river = root.optionalField("river")) {
        for (const JsonField& p : river->array("path")) w.riverPath.push_back(place(p, w));
        if (w.riverPath.size() < 2) river->field("path").fail("needs at least two points");
        w.riverWidth = f(river->numberOr("width", 40.0, 5.0, 200.0));
    }
    if (root.has("lakes")) {
        for (const JsonField& l : root.array("lakes")) {
            WorldLayout::Lake lake;
            lake.center = place(l.field("center"), w);
            lake.radius = f(l.number("radius", 5.0, 500.0));
            w.lakes.push_back(lake);
        }
    }
    area(root.field("parkingLot"), w, kMaxLotSide, w.parkingLotMin, w.parkingLotMax);
    const JsonField town = root.field("town");
    area(town, w, kMaxTownSide, w.townMin, w.townMax);
    w.townSeed = static_cast<int>(town.integerOr("seed", 1, 0, 2147483647));
    return w;
}

GroundPose readPose(const JsonField& j, const WorldLayout& w) {
    GroundPose p;
    p.position = place(j.field("position"), w);
    p.yaw = f(j.numberOr("yaw", 0.0, -360.0, 360.0));
    return p;
}

// The failure text repeats the map's names by hand, so a new kind has to be added in both places.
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

/// The level's mission, its own layout, the vehicles named (checked against the garage later) and the
/// instructions shown at its start.
void readMission(const JsonField& j, LevelEntry& l) {
    const std::vector<std::string>& kinds = missionKinds();
    l.mission = j.stringOr("mission", "none");
    if (std::find(kinds.begin(), kinds.end(), l.mission) == kinds.end()) {
        std::string known;
        for (const std::string& k : kinds) known += (known.empty() ? "" : ", ") + k;
        j.field("mission").fail("unknown mission '" + l.mission + "' (" + known + ")");
    }
    if (l.mode == ModeType::FreeRoam && l.mission != "none") j.field("mission").fail("free roam has no mission");
    if (auto setup = j.optionalField("missionSetup")) {
        l.missionSetup = setup->json();
        checkMissionSetup(l, *setup);
    } else {
        // A level without a setup goes through the same check with an empty object, so leaving the
        // key out does not get past it. The path passed on makes a message point to where
        // missionSetup would stand.
        const nlohmann::json empty = nlohmann::json::object();
        checkMissionSetup(l, JsonField(empty, j.file(), j.path() + ".missionSetup"));
    }
    if (j.has("vehicles")) {
        for (const JsonField& v : j.array("vehicles")) {
            const std::string id = v.string();
            if (std::find(l.vehicles.begin(), l.vehicles.end(), id) != l.vehicles.end()) v.fail("names '" + id + "' twice");
            l.vehicles.push_back(id);
        }
        // An empty list is refused because readLevels takes an empty l.vehicles to mean every
        // vehicle, the opposite of what such a file says.
        if (l.vehicles.empty()) j.field("vehicles").fail("should name at least one vehicle (leave it out for every vehicle)");
    }
    l.instructions = j.stringOr("instructions", "");
    if (l.instructions.size() > 300) j.field("instructions").fail("should be at most 300 characters");
}

// Reads one level, for the list or, with freeRoam set, for the free-roam entry. That entry takes
// only the mode FreeRoam, and the list takes neither FreeRoam nor InfiniteDrive. What else is
// required follows from the mode: a destination for all but free roam, checkpoints for a career
// level, allowed hits for a parking level.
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
        for (const JsonField& c : j.array("checkpoints")) l.checkpoints.push_back(place(c, w));
    }
    if (l.mode == ModeType::Career && l.checkpoints.empty()) j.field("checkpoints").fail("a career level needs checkpoints");
    if (j.has("objects")) {
        // One object at "position", a row of them every "spacing" metres along "path" (a line of cones), or
        // one at each of "points" (a curve a designer laid out cone by cone).
        for (const JsonField& o : j.array("objects")) {
            LevelObject obj;
            obj.kind = objectKind(o.field("type"));
            obj.yaw = f(o.numberOr("yaw", 0.0, -360.0, 360.0));
            const bool sized = obj.kind == LevelObject::Kind::Water || obj.kind == LevelObject::Kind::Wall;
            // The first key found decides: path, then points, then position. Only the position
            // form reads a size, which is why water and walls are turned away from the other two.
            if (o.has("path")) {
                if (sized) o.field("path").fail("water and walls are placed one at a time, at a position");
                std::vector<Vec3> path;
                for (const JsonField& p : o.array("path")) path.push_back(place(p, w));
                // obj carries the kind and yaw for the whole row. The limit goes in with the list,
                // as the number of objects depends on the path's length and the spacing: 100
                // metres at 0.5 means about 200 of them.
                spreadAlongPath(path, f(o.number("spacing", 0.5, 50.0)), obj, l.objects, kMaxLevelObjects, o.field("path"));
                continue;
            }
            if (o.has("points")) {
                if (sized) o.field("points").fail("water and walls are placed one at a time, at a position");
                for (const JsonField& p : o.array("points")) {
                    obj.position = place(p, w);
                    l.objects.push_back(obj);
                }
                // Counts the objects of the whole level so far, not just this entry's: 2000 pass,
                // 2001 fail.
                if (l.objects.size() > kMaxLevelObjects) j.field("objects").fail("places too many objects");
                continue;
            }
            obj.position = place(o.field("position"), w);
            if (sized) obj.size = o.vec3("size", PointForm::XYZ, Vec3(0.1f), Vec3(1000.0f));
            l.objects.push_back(obj);
            if (l.objects.size() > kMaxLevelObjects) j.field("objects").fail("places too many objects");
        }
    }
    l.toLoadTraffic = j.boolean("toLoadTraffic");
    l.toShowAds = j.booleanOr("toShowAds", true);
    l.evening = j.booleanOr("evening", false);
    l.hitsAllowed = static_cast<int>(j.integerOr("hitsAllowed", 0, 0, 99));
    const bool parking = l.mode == ModeType::EasyParking || l.mode == ModeType::HardParking;
    if (parking && l.hitsAllowed < 1) j.field("hitsAllowed").fail("a parking level needs at least 1 hit allowed");
    if (auto cam = j.optionalField("introCamera")) {
        CameraPose c;
        c.position = place(cam->field("position"), w, PointForm::XYZ);
        c.yaw = f(cam->numberOr("yaw", 0.0, -360.0, 360.0));
        c.pitch = f(cam->numberOr("pitch", 20.0, -90.0, 90.0));
        l.introCamera = c;
    }
    l.reverseParking = j.booleanOr("reverseParking", false);
    l.angleCheck = j.booleanOr("angleCheck", false);
    l.speedCheck = j.booleanOr("speedCheck", true);
    if (j.has("guide")) {
        for (const JsonField& g : j.array("guide")) {
            GuidePoint gp;
            gp.position = place(g.field("at"), w);
            gp.reverse = g.booleanOr("reverse", false);
            l.guide.push_back(gp);
        }
    }
    // Comes last because the mission's checks are given the level itself, with its mode, places
    // and objects already filled in.
    readMission(j, l);
    return l;
}

/// Reads the level list; the garage is read already, so the vehicles a level names are checked here and
/// a level naming none can be played with every one.
void readLevels(std::string_view text, const std::string& name, GameContent& c) {
    const nlohmann::json doc = JsonField::parseText(text, name);
    const JsonField root(doc, name, "");
    const auto levels = root.array("levels");
    if (levels.empty()) root.field("levels").fail("needs at least one level");
    // Replaces an empty list with the id of each vehicle in the garage; otherwise looks each name
    // up. items[i] belongs to l.vehicles[i] because readMission adds one id per item in the same
    // order and refuses repeats, which lets the failure point to the exact entry.
    const auto resolveVehicles = [&c](const JsonField& j, LevelEntry& l) {
        if (l.vehicles.empty()) {
            for (const VehicleEntry& v : c.vehicles) l.vehicles.push_back(v.id);
            return;
        }
        const auto items = j.array("vehicles");
        for (size_t i = 0; i < l.vehicles.size(); ++i) {
            const bool known = std::any_of(c.vehicles.begin(), c.vehicles.end(),
                                           [&](const VehicleEntry& v) { return v.id == l.vehicles[i]; });
            if (!known) items[i].fail("no vehicle of vehicles.json has the id '" + l.vehicles[i] + "'");
        }
    };
    for (const JsonField& l : levels) {
        c.levels.push_back(readLevel(l, c.world, false));
        resolveVehicles(l, c.levels.back());
    }
    const JsonField freeRoam = root.field("freeRoam");
    c.freeRoam = readLevel(freeRoam, c.world, true);
    resolveVehicles(freeRoam, c.freeRoam);
}

// Fills the garage. The handling numbers must be present and in their ranges; the colour may be
// left out and then keeps VehicleEntry's default.
void readVehicles(std::string_view text, const std::string& name, GameContent& c) {
    const nlohmann::json doc = JsonField::parseText(text, name);
    const JsonField root(doc, name, "");
    std::set<std::string> ids;
    for (const JsonField& v : root.array("vehicles")) {
        VehicleEntry e;
        e.id = v.string("id");
        if (e.id.empty() || !ids.insert(e.id).second) v.field("id").fail("should be a unique, non-empty name");
        e.name = v.string("name");
        e.price = static_cast<int>(v.integer("price", 0, static_cast<std::int64_t>(kMaxPrice)));
        e.kind = v.string("kind");
        if (e.kind != "bus" && e.kind != "truck") v.field("kind").fail("should be \"bus\" or \"truck\"");
        const JsonField h = v.field("handling");
        const auto within = [&](const char* key, double lo, double hi) { return f(h.number(key, lo, hi)); };
        e.massKg = within("massKg", 1000, 60000);
        e.length = within("length", 4, 20);
        e.width = within("width", 1.5, 3.0);
        e.height = within("height", 1.5, 4.5);
        e.wheelbase = within("wheelbase", 2, 12);
        // The two ranges overlap, so a wheelbase of 9 with a length of 8 passes both and is caught
        // only here.
        if (e.wheelbase >= e.length) h.field("wheelbase").fail("should be shorter than the length");
        e.maxSpeedKmh = within("maxSpeedKmh", 20, 160);
        e.engineTorque = within("engineTorque", 200, 5000);
        e.brakeDeceleration = within("brakeDeceleration", 2, 12);
        e.maxSteerDeg = within("maxSteerDeg", 10, 60);
        if (v.has("color")) e.color = v.vec3("color", PointForm::XYZ, Vec3(0.0f), Vec3(1.0f));
        c.vehicles.push_back(e);
    }
    if (c.vehicles.empty()) root.field("vehicles").fail("needs at least one vehicle");
}

} // namespace

// Looks in the resolved list: readLevels has filled it for a level that named no vehicle, while a
// list still empty would match nothing.
bool LevelEntry::playableWith(const std::string& vehicleId) const {
    return std::find(vehicles.begin(), vehicles.end(), vehicleId) != vehicles.end();
}

// Reads the files into memory and leaves the parsing to parseContent, which opens no level, world
// or vehicle file itself and so can be given texts from elsewhere.
GameContent loadContent(const fs::path& dir) {
    ContentTexts texts;
    texts.world = JsonField::readFile(dir / "world.json", shown(dir, "world.json"));
    texts.levels = JsonField::readFile(dir / "levels.json", shown(dir, "levels.json"));
    texts.vehicles = JsonField::readFile(dir / "vehicles.json", shown(dir, "vehicles.json"));
    // The portrait courses are a file of their own; a folder made before them plays without them.
    std::error_code ec;
    // With ec given, a failed lookup counts as a missing file and does not throw; the text then
    // stays empty, which parseContent takes as no portrait courses.
    if (fs::exists(dir / "portrait_levels.json", ec))
        texts.portraitLevels = JsonField::readFile(dir / "portrait_levels.json", shown(dir, "portrait_levels.json"));
    return parseContent(texts, dir);
}

// readLevels uses c.world for its places and c.vehicles for the names, so both must be filled
// before it runs. dir is kept in the result and otherwise only gives the messages their file
// names.
GameContent parseContent(const ContentTexts& texts, const fs::path& dir) {
    GameContent c;
    c.dir = dir;
    c.world = readWorld(texts.world, shown(dir, "world.json"));
    readVehicles(texts.vehicles, shown(dir, "vehicles.json"), c);
    readLevels(texts.levels, shown(dir, "levels.json"), c);
    if (!texts.portraitLevels.empty())
        c.portraitLevels = readPortraitLevels(texts.portraitLevels, shown(dir, "portrait_levels.json"));
    return c;
}

} // namespace hh
