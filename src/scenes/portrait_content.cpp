/*
 * Turns the text of the course file into level entries, stopping at the first field that breaks a
 * rule. readPortraitLevels takes the levels in file order and passes each obstacle entry to
 * readObstacle, which appends one object, a run of wall pieces or a spaced row to that level's
 * list. Starts, destinations, obstacles and guide points all go through point, so they share one
 * range check.
 */
#include "scenes/portrait_content.h"

#include "scenes/content_reader.h"

#include <cmath>
#include <map>

namespace hh {

namespace {

constexpr int kMaxLevels = 100;
constexpr int kMaxObstaclesPerLevel = 400;
const Vec3 kLo{-kPortraitCourseLimit, 0.0f, -kPortraitCourseLimit};
const Vec3 kHi{kPortraitCourseLimit, 0.0f, kPortraitCourseLimit};

float f(double v) { return static_cast<float>(v); }

Vec3 point(const JsonField& j) { return j.vec3(PointForm::XZOrXYZ, kLo, kHi); }

GroundPose pose(const JsonField& j) {
    GroundPose p;
    p.position = point(j.field("position"));
    p.yaw = f(j.numberOr("yaw", 0.0, -360.0, 360.0));
    return p;
}

LevelObject::Kind kindOf(const JsonField& j) {
    static const std::map<std::string, LevelObject::Kind> kinds{
        {"cone", LevelObject::Kind::Cone},     {"barrier", LevelObject::Kind::Barrier},
        {"parkedCar", LevelObject::Kind::ParkedCar}, {"crate", LevelObject::Kind::Crate},
        {"wall", LevelObject::Kind::Wall},     {"bollard", LevelObject::Kind::Bollard}};
    const std::string name = j.string();
    const auto it = kinds.find(name);
    // fail has to leave by throwing, because the next line reads through the iterator.
    if (it == kinds.end()) j.fail("'" + name + "' is not an obstacle (cone, barrier, parkedCar, crate, wall, bollard)");
    return it->second;
}

/// One entry of "obstacles": a single obstacle ("at"), a row along a path ("path" and "spacing"), or
/// a wall along a path (one wall piece per stretch).
void readObstacle(const JsonField& j, std::vector<LevelObject>& out) {
    LevelObject base;
    base.kind = kindOf(j.field("kind"));
    base.yaw = f(j.numberOr("yaw", 0.0, -360.0, 360.0));
    const bool wall = base.kind == LevelObject::Kind::Wall;
    // "at" wins over "path" when both are given. A wall is refused here because its length and
    // direction come from the stretches of a path.
    if (j.has("at")) {
        if (wall) j.field("at").fail("a wall is written as a path");
        base.position = point(j.field("at"));
        out.push_back(base);
        return;
    }
    std::vector<Vec3> path;
    for (const JsonField& p : j.array("path")) path.push_back(point(p));
    if (path.size() < 2) j.field("path").fail("should hold at least two points");
    if (wall) {
        const float height = f(j.numberOr("height", 1.2, 0.2, 10.0));
        const float thickness = f(j.numberOr("thickness", 0.5, 0.1, 5.0));
        // Three points make two pieces. A stretch from (0, 0) to (0, 10) in x and z becomes a
        // piece centred on (0, 5) and 10 m long.
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const Vec3 d = path[i + 1] - path[i];
            const float length = std::hypot(d.x, d.z);
            // Too short a stretch has no dependable direction to take a yaw from.
            if (length < 0.1f) j.field("path").fail("two points in a row are the same");
            LevelObject w = base;
            w.position = (path[i] + path[i + 1]) * 0.5f;
            // Replaces any "yaw" of the entry; the length lies along z, so this turns the piece to
            // follow its stretch.
            w.yaw = yawOf(d);
            w.size = {thickness, height, length};
            out.push_back(w);
        }
        return;
    }
    spreadAlongPath(path, f(j.number("spacing", 0.5, 50.0)), base, out, kMaxObstaclesPerLevel, j);
}

} // namespace

std::vector<PortraitLevelEntry> readPortraitLevels(std::string_view text, const std::string& shownName) {
    const nlohmann::json doc = JsonField::parseText(text, shownName);
    const JsonField root(doc, shownName, "");
    std::vector<PortraitLevelEntry> levels;
    const auto entries = root.array("levels");
    if (entries.empty()) root.field("levels").fail("should hold at least one level");
    // The message spells out the number, so it must change together with kMaxLevels.
    if (entries.size() > static_cast<size_t>(kMaxLevels)) root.field("levels").fail("holds more than 100 levels");
    for (const JsonField& e : entries) {
        PortraitLevelEntry l;
        l.name = e.stringOr("name", "");
        l.start = pose(e.field("start"));
        l.destination = pose(e.field("destination"));
        for (const JsonField& o : e.array("obstacles")) readObstacle(o, l.obstacles);
        // Counted after all entries are expanded, so wall pieces and single obstacles count
        // towards the limit as well as rows.
        if (l.obstacles.size() > static_cast<size_t>(kMaxObstaclesPerLevel)) e.field("obstacles").fail("places too many obstacles");
        for (const JsonField& g : e.array("guide")) l.guide.push_back(point(g));
        if (l.guide.empty()) e.field("guide").fail("should hold at least one point");
        levels.push_back(std::move(l));
    }
    return levels;
}

} // namespace hh
