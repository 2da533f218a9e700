// The shipped content loads, and each kind of broken content names its file, entry and field.
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"
#include "scenes/content.h"
#include "scenes/content_reader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace hh::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The sizes are lower bounds, so levels and vehicles can be added without touching this test,
// while the first level's mode, the free roam mode and the first vehicle's price are checked
// exactly. The two ASSERTs on size come before the calls to front(), because front() on an empty
// vector is undefined.
TEST(ContentTest, ShippedContentHasTheLevelListTheMenuOffers) {
    const GameContent c = loadContent(defaultContentDir());
    ASSERT_GE(c.levels.size(), 20u);
    EXPECT_EQ(c.levels.front().mode, ModeType::EasyParking) << "the first level belongs to the first mode";
    int career = 0, easy = 0, hard = 0;
    for (const LevelEntry& l : c.levels) {
        // A comparison adds 0 or 1, so each sum is the number of levels in that mode.
        career += l.mode == ModeType::Career;
        easy += l.mode == ModeType::EasyParking;
        hard += l.mode == ModeType::HardParking;
        if (l.mode == ModeType::Career) {
            EXPECT_GE(l.checkpoints.size(), 3u) << l.name;
            EXPECT_TRUE(l.toLoadTraffic) << l.name;
        } else {
            // Reached by each listed level that is not a career one, so a level of any further
            // mode in this list would also need at least one allowed hit.
            EXPECT_GE(l.hitsAllowed, 1) << l.name;
        }
    }
    EXPECT_GE(career, 6);
    EXPECT_GE(easy, 5);
    EXPECT_GE(hard, 5);
    EXPECT_EQ(c.freeRoam.mode, ModeType::FreeRoam);
    ASSERT_GE(c.vehicles.size(), 4u);
    EXPECT_EQ(c.vehicles.front().price, 0) << "the first vehicle is the one granted on the first run";
    bool bus = false, truck = false;
    // The conditional picks which of the two flags to set. Any kind other than "bus" counts as a
    // truck here, so this test does not notice a misspelt kind; the broken "tractor" case further
    // down covers that.
    for (const auto& v : c.vehicles) (v.kind == "bus" ? bus : truck) = true;
    EXPECT_TRUE(bus && truck);
}

/// Stands for a number no JSON value can hold; written into the file as the text `kHuge`.
const char* const kHugeMarker = "@huge@";
// The largest double is about 1.8e308, so 1e400 overflows when parsed. A Json value cannot carry
// it to the file, since dump() writes an infinite number as null; hence the text is patched after
// dumping.
const char* const kHuge = "1e400";

/// A copy of the shipped content with one file changed.
fs::path brokenCopy(const TempDir& dir, const std::string& file, const std::function<void(Json&)>& change) {
    // copy_file throws when the target already exists, so each call needs a TempDir that holds no
    // content yet. The whole directory is copied because loadContent is given a directory, and the
    // files left alone must still load.
    for (const auto& e : fs::directory_iterator(defaultContentDir())) fs::copy_file(e.path(), dir.path() / e.path().filename());
    // The stream is a temporary that closes at the end of this statement, so the same file can be
    // opened for writing below.
    Json j = Json::parse(std::ifstream(dir.path() / file));
    change(j);
    std::string text = j.dump(1);
    // The quotes are part of the searched text, so the string becomes a bare number: "price":
    // "@huge@" turns into "price": 1e400. Only the first occurrence is replaced, so a change can
    // use the marker once.
    const std::string marker = std::string("\"") + kHugeMarker + "\"";
    if (auto at = text.find(marker); at != std::string::npos) text.replace(at, marker.size(), kHuge);
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the caller loads it.
    std::ofstream(dir.path() / file) << text;
    return dir.path();
}

// One row of a table of broken content. `change` edits the parsed `file` in place, and `where` and
// `problem` are both searched for as plain substrings of the error message, so they must match its
// wording exactly.
struct BrokenCase {
    const char* file;
    std::function<void(Json&)> change;
    const char* where;   // the entry and field the message must name
    const char* problem; // a word of the problem
};

/// Each broken copy of the content is refused with an error naming the file, the place and the problem.
template <size_t N>
void expectContentErrors(const BrokenCase (&cases)[N]) {
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.where);
        // A new directory for each case keeps one case's change from reaching the next, and
        // brokenCopy could not copy over the files of an earlier one.
        TempDir dir;
        const fs::path content = brokenCopy(dir, c.file, c.change);
        try {
            // Only ContentError is caught below. Another exception type leaves the loop and fails
            // the test, so a raw JSON library error does not pass as a proper refusal.
            loadContent(content);
            ADD_FAILURE() << "no error for " << c.where;
        } catch (const ContentError& e) {
            const std::string m = e.what();
            // The full path is expected, not just the file name, so the message must point into
            // this case's own directory.
            EXPECT_NE(m.find((content / c.file).string()), std::string::npos) << m;
            EXPECT_NE(m.find(c.where), std::string::npos) << m;
            EXPECT_NE(m.find(c.problem), std::string::npos) << m;
        }
    }
}

TEST(ContentTest, BrokenContentNamesTheFileTheEntryAndTheField) {
    // The indices refer to the shipped levels, so reordering that content can break a row: the
    // empty checkpoints row, for instance, expects levels[6] to be a career level. The "too many"
    // row goes along a line of 560 three times, 1680 in all, which at a spacing of 0.5 makes 3360
    // steps. In the nested braces, a list of pairs that each start with a string becomes a JSON
    // object, and other lists become arrays.
    const BrokenCase cases[] = {
        {"levels.json", [](Json& j) { j["levels"][3].erase("start"); }, "levels[3].start", "missing"},
        {"levels.json", [](Json& j) { j["levels"][7]["mode"] = "Carreer"; }, "levels[7].mode", "Carreer"},
        {"levels.json", [](Json& j) { j["levels"][8]["checkpoints"][2] = {5000, 20}; }, "levels[8].checkpoints[2]", "outside"},
        {"levels.json", [](Json& j) { j["levels"][1]["hitsAllowed"] = "three"; }, "levels[1].hitsAllowed", "whole number"},
        {"levels.json", [](Json& j) { j["levels"][0]["hitsAllowed"] = 0; }, "levels[0].hitsAllowed", "at least 1"},
        {"levels.json", [](Json& j) { j["levels"][2]["toLoadTraffic"] = 1; }, "levels[2].toLoadTraffic", "true or false"},
        {"levels.json", [](Json& j) { j["levels"][4]["objects"] = {{{"type", "tree"}, {"position", {0, 0}}}}; },
         "levels[4].objects[0].type", "tree"},
        {"levels.json", [](Json& j) { j["levels"][6]["checkpoints"] = Json::array(); }, "levels[6].checkpoints", "career"},
        {"levels.json", [](Json& j) { j.erase("freeRoam"); }, "freeRoam", "missing"},
        {"levels.json", [](Json& j) { j["levels"][0]["objects"] = {{{"type", "water"}, {"path", {{0, 0}, {0, 10}}}, {"spacing", 2}}}; },
         "levels[0].objects[0].path", "one at a time"},
        {"levels.json", [](Json& j) { j["levels"][0]["objects"] = {{{"type", "cone"}, {"path", {{-430, 330}}}, {"spacing", 2}}}; },
         "levels[0].objects[0].path", "two points"},
        {"levels.json", [](Json& j) { j["levels"][0]["objects"] = {{{"type", "cone"}, {"path", {{-430, 330}, {-430, 340}}}, {"spacing", 0}}}; },
         "levels[0].objects[0].spacing", "from 0.5"},
        {"levels.json", [](Json& j) { j["levels"][0]["objects"] = {{{"type", "cone"}, {"path", {{-430, 330}, {-430, 890}, {-430, 330}, {-430, 890}}}, {"spacing", 0.5}}}; },
         "levels[0].objects[0].path", "too many"},
        {"levels.json", [](Json& j) { j["levels"][0]["objects"] = {{{"type", "cone"}, {"points", {{-430, 330}, {1200, 1}}}}}; },
         "levels[0].objects[0].points[1]", "outside"},
        {"levels.json", [](Json& j) { j["levels"][6]["mission"] = "Trailers"; }, "levels[6].mission", "Trailers"},
        {"levels.json", [](Json& j) { j["levels"][7]["vehicles"] = {"coach", "tractor"}; }, "levels[7].vehicles[1]", "tractor"},
        {"levels.json", [](Json& j) { j["levels"][7]["vehicles"] = {"coach", "coach"}; }, "levels[7].vehicles[1]", "twice"},
        {"levels.json", [](Json& j) { j["levels"][7]["vehicles"] = Json::array(); }, "levels[7].vehicles", "at least one"},
        {"levels.json", [](Json& j) { j["levels"][8]["missionSetup"] = {{"trailer", 1}}; }, "levels[8].missionSetup", "without a mission"},
        {"levels.json", [](Json& j) { j["freeRoam"]["mission"] = "Crane"; }, "freeRoam.mission", "free roam"},
        {"levels.json", [](Json& j) { j["levels"][9]["instructions"] = std::string(400, 'x'); }, "levels[9].instructions", "300"},
        {"vehicles.json", [](Json& j) { j["vehicles"][1]["handling"]["massKg"] = -5; }, "vehicles[1].handling.massKg", "from 1000 to 60000"},
        {"vehicles.json", [](Json& j) { j["vehicles"][2]["kind"] = "tractor"; }, "vehicles[2].kind", "bus"},
        {"vehicles.json", [](Json& j) { j["vehicles"][3]["id"] = j["vehicles"][0]["id"]; }, "vehicles[3].id", "unique"},
        {"world.json", [](Json& j) { j["roads"][5]["to"] = "Nowhere"; }, "roads[5].to", "Nowhere"},
        {"world.json", [](Json& j) { j["roadNodes"][2]["at"] = {1200, 0}; }, "roadNodes[2].at", "outside"},
    };
    expectContentErrors(cases);
}

// Numbers out of the range of their field, or of any number, and sizes and places no world can have:
// each is refused with the file, the entry, the field and what is allowed, and nothing wraps around.
TEST(ContentTest, NumbersOutOfRangeAreRefusedWithTheAllowedRange) {
    // Replaces the objects of level 4 with a single wall at that level's own start position, so
    // that the size is the only value meant to be refused. Rows that use it capture by reference,
    // which works because the table is used up inside this test.
    const auto wall = [](Json& j, Json size) {
        j["levels"][4]["objects"] = {{{"type", "wall"}, {"position", j["levels"][4]["start"]["position"]}, {"size", size}}};
    };
    // Some values are chosen for what a careless conversion would make of them. 4294967299 is 2^32
    // + 3 and would wrap to 3, an allowed hit count; 18446744073709551615 is 2^64 - 1 and would
    // read as -1 if taken as signed; 1e39 fits a double but not a float. Other rows pass the check
    // of each number and fail a later one: -3000 lies within -100000 to 100000 but outside the
    // world, and a parking lot from -900 to 900 is 1800 wide where at most 1000 is allowed.
    const BrokenCase cases[] = {
        // Whole numbers are checked before they are narrowed: 2^32 would read as 0, a free vehicle.
        {"vehicles.json", [](Json& j) { j["vehicles"][1]["price"] = 4294967296LL; }, "vehicles[1].price", "from 0 to 10000000"},
        {"vehicles.json", [](Json& j) { j["vehicles"][1]["price"] = 18446744073709551615ULL; }, "vehicles[1].price", "from 0 to 10000000"},
        {"vehicles.json", [](Json& j) { j["vehicles"][1]["price"] = -1; }, "vehicles[1].price", "from 0 to 10000000"},
        {"vehicles.json", [](Json& j) { j["vehicles"][1]["price"] = 6000.5; }, "vehicles[1].price", "whole number"},
        {"vehicles.json", [](Json& j) { j["vehicles"][2]["price"] = kHugeMarker; }, "vehicles[2].price", "from 0 to 10000000, is a number beyond"},
        {"vehicles.json", [](Json& j) { j["vehicles"][0]["handling"]["massKg"] = kHugeMarker; }, "vehicles[0].handling.massKg", "from 1000 to 60000, is a number beyond"},
        {"vehicles.json", [](Json& j) { j["vehicles"][0]["handling"]["length"] = 1e300; }, "vehicles[0].handling.length", "from 4 to 20"},
        {"vehicles.json", [](Json& j) { j["vehicles"][0]["color"] = {2.0, 0.5, 0.5}; }, "vehicles[0].color[0]", "from 0 to 1"},
        {"levels.json", [](Json& j) { j["levels"][0]["hitsAllowed"] = 4294967299LL; }, "levels[0].hitsAllowed", "from 0 to 99"},
        {"levels.json", [](Json& j) { j["levels"][2]["start"]["yaw"] = 1e300; }, "levels[2].start.yaw", "from -360 to 360"},
        {"levels.json", [](Json& j) { j["levels"][3]["destination"]["position"] = {1e39, 0}; }, "levels[3].destination.position[0]", "from -100000 to 100000"},
        {"levels.json", [](Json& j) { j["levels"][5]["start"]["position"] = {-430, 1e6, 320}; }, "levels[5].start.position[1]", "from -50 to 500"},
        {"levels.json", [&](Json& j) { wall(j, {1e7, 2, 2}); }, "levels[4].objects[0].size[0]", "from 0.1 to 1000"},
        {"levels.json", [&](Json& j) { wall(j, {2, 0, 2}); }, "levels[4].objects[0].size[1]", "from 0.1 to 1000"},
        {"levels.json", [](Json& j) { j["levels"][6]["introCamera"] = {{"position", {0, 20, 0}}, {"pitch", 120}}; }, "levels[6].introCamera.pitch", "from -90 to 90"},
        // The world's extents.
        {"world.json", [](Json& j) { j["bounds"]["min"] = {-1e6, -900}; }, "bounds.min[0]", "from -4000 to 4000"},
        {"world.json", [](Json& j) { j["parkingLot"]["min"] = {-1e6, -1e6}; }, "parkingLot.min[0]", "from -100000 to 100000"},
        {"world.json", [](Json& j) { j["parkingLot"]["min"] = {-3000, -3000}; }, "parkingLot.min", "outside"},
        {"world.json", [](Json& j) { j["parkingLot"] = {{"min", {-900, -900}}, {"max", {900, 900}}}; }, "parkingLot", "at most 1000"},
        {"world.json", [](Json& j) { j["parkingLot"]["max"] = j["parkingLot"]["min"]; }, "parkingLot", "below"},
        {"world.json", [](Json& j) { j["town"]["max"] = {1e6, 1e6}; }, "town.max[0]", "from -100000 to 100000"},
        {"world.json", [](Json& j) { j["town"]["max"] = {2000, 200}; }, "town.max", "outside"},
        {"world.json", [](Json& j) { j["town"]["seed"] = 10000000000LL; }, "town.seed", "from 0 to 2147483647"},
        {"world.json", [](Json& j) { j["river"]["width"] = 1e6; }, "river.width", "from 5 to 200"},
        {"world.json", [](Json& j) { j["river"]["path"][1] = {420, 1e9}; }, "river.path[1][1]", "from -100000 to 100000"},
        {"world.json", [](Json& j) { j["lakes"][0]["radius"] = 0; }, "lakes[0].radius", "from 5 to 500"},
        {"world.json", [](Json& j) { j["lakes"][0]["radius"] = kHugeMarker; }, "lakes[0].radius", "from 5 to 500, is a number beyond"},
        {"world.json", [](Json& j) { j["roads"][0]["width"] = -1e9; }, "roads[0].width", "from 4 to 40"},
    };
    expectContentErrors(cases);
}

// These inputs cannot be made by editing parsed JSON, so the raw text is written over the file.
// Each must end in a ContentError and not in a parser exception or a stack overflow.
TEST(ContentTest, HostileTextIsAContentErrorNamingTheFile) {
    struct TextCase {
        const char* file;
        std::string text;
        const char* problem;
    };
    // The rows are nesting 100000 deep, the bytes 0xFF and 0xFE, which do not occur in valid
    // UTF-8, text left over after a complete value, and an empty file, which is no JSON value at
    // all.
    const TextCase cases[] = {
        {"world.json", std::string(100000, '['), "nested deeper than"},
        {"levels.json", "{\"levels\": [{\"name\": \"\xff\xfe\"}]}", "UTF-8"},
        {"vehicles.json", "{\"vehicles\": [] } trailing", "syntax"},
        {"world.json", "", "syntax"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        // The change does nothing; the call only fills the directory, so that the file overwritten
        // next is the only broken one.
        brokenCopy(dir, c.file, [](Json&) {});
        std::ofstream(dir.path() / c.file, std::ios::binary) << c.text;
        try {
            loadContent(dir.path());
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.file), std::string::npos) << m;
            EXPECT_NE(m.find(c.problem), std::string::npos) << m;
        }
    }
    TempDir dir;
    brokenCopy(dir, "levels.json", [](Json&) {});
    // The file has to go first, since a directory cannot be created under a name that is taken.
    // The path then exists but cannot be read as a file, which must also come out as a
    // ContentError.
    fs::remove(dir.path() / "levels.json");
    fs::create_directory(dir.path() / "levels.json");
    EXPECT_THROW(loadContent(dir.path()), ContentError);
}

TEST(ContentTest, ALevelMayFixItsIntroCamera) {
    TempDir dir;
    const fs::path content = brokenCopy(dir, "levels.json", [](Json& j) {
        j["levels"][6]["introCamera"] = {{"position", {-100, 25, 40}}, {"yaw", 135}, {"pitch", 30}};
    });
    const GameContent c = loadContent(content);
    // Stops the test before the optional is dereferenced below, which would be undefined if it
    // were empty.
    ASSERT_TRUE(c.levels[6].introCamera.has_value());
    EXPECT_EQ(c.levels[6].introCamera->position, Vec3(-100.0f, 25.0f, 40.0f));
    EXPECT_FLOAT_EQ(c.levels[6].introCamera->yaw, 135.0f);
    EXPECT_FLOAT_EQ(c.levels[6].introCamera->pitch, 30.0f);
    // Level 5 was not changed, so its empty camera shows that the setting stays with the level
    // that names it.
    EXPECT_FALSE(c.levels[5].introCamera.has_value());
}

TEST(ContentTest, ASyntaxErrorNamesTheFile) {
    TempDir dir;
    brokenCopy(dir, "levels.json", [](Json&) {});
    // The text ends in the middle of a value, as a half-written file would. The check below wants
    // the file name directly followed by the problem, which is stricter than finding the two
    // separately.
    std::ofstream(dir.path() / "levels.json") << "{ \"levels\": [ { \"name\": ";
    try {
        loadContent(dir.path());
        ADD_FAILURE();
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("levels.json: syntax"), std::string::npos) << e.what();
    }
}

TEST(ContentTest, TheProgramStopsWithStatusThreeAndOneLine) {
    TempDir dir, data;
    brokenCopy(dir, "levels.json", [](Json& j) { j["levels"][7]["mode"] = "Carreer"; });
    // The same broken content goes through the `levels` command and through a headless run,
    // because both must stop the same way. The element type is spelled out since nested braces
    // alone would not tell the compiler to build vectors.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--content", dir.path().string(), "levels"},
          std::vector<std::string>{"--content", dir.path().string(), "--data-dir", data.path().string(), "--headless",
                                   "--seconds", "1"}}) {
        const auto r = runProgram(args);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("levels[7].mode"), std::string::npos) << r.err;
        // Exactly one newline means one complete line on the error output, with no second report
        // after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(ContentTest, LevelsCommandPrintsTheList) {
    const auto r = runProgram({"levels"});
    // An ASSERT, because parsing the output of a failed run would throw and hide the error text
    // shown here.
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = Json::parse(r.out);
    ASSERT_GE(j.size(), 20u);
    EXPECT_EQ(j[0]["index"], 0);
    EXPECT_EQ(j[0]["mode"], "EasyParking");
    EXPECT_EQ(j[6]["mode"], "Career");
    // The command prints the number of checkpoints, whereas the content file holds the list of
    // them.
    EXPECT_GT(j[6]["checkpoints"].get<int>(), 0);
    EXPECT_EQ(j[0]["hitsAllowed"], 3);
}

TEST(ContentTest, TheLevelListSaysWhichLevelsHaveTraffic) {
    const auto r = runProgram({"levels"});
    ASSERT_EQ(r.status, 0) << r.err;
    int career = 0, careerWithTraffic = 0;
    for (const Json& l : Json::parse(r.out)) {
        ASSERT_TRUE(l["traffic"].is_boolean()) << l.dump();
        const std::string mode = l["mode"];
        if (mode == "EasyParking" || mode == "HardParking") {
            EXPECT_FALSE(l["traffic"].get<bool>()) << l.dump();
        }
        if (mode == "Career") {
            ++career;
            careerWithTraffic += l["traffic"].get<bool>() ? 1 : 0;
        }
    }
    // At least a third of the career levels must have traffic, written as a product to avoid the
    // rounding of integer division. With 7 career levels, 2 with traffic give 6 and fail, while 3
    // give 9 and pass. With no career level at all this would hold as 0 >= 0, which the next check
    // rules out.
    EXPECT_GE(careerWithTraffic * 3, career);
    EXPECT_GT(careerWithTraffic, 0);
}

// A row of cones is written as a path and a spacing, a laid-out curve as its points; both place every object.
TEST(ContentTest, RowsAndPointListsPlaceEveryObject) {
    TempDir dir;
    const fs::path content = brokenCopy(dir, "levels.json", [](Json& j) {
        // The path has two legs of 12, so a spacing of 4 gives 24 / 4 = 6 steps and 7 cones, with
        // the corner at (-430, 342) placed once and not once per leg. The barriers are given as
        // two points with one yaw for both.
        j["levels"][0]["objects"] = {{{"type", "cone"}, {"path", {{-430, 330}, {-430, 342}, {-418, 342}}}, {"spacing", 4}},
                                     {{"type", "barrier"}, {"points", {{-420, 330}, {-419, 333}}}, {"yaw", 30}}};
    });
    // The objects are copied out because the loaded content is a temporary that is gone after this
    // statement.
    const std::vector<LevelObject> objects = loadContent(content).levels[0].objects;
    // Must stop the test on a mismatch: the loop below indexes `expected`, which has nine entries,
    // by the size of `objects`.
    ASSERT_EQ(objects.size(), 9u) << "seven cones round the corner, two barriers";
    // A position of two numbers in the file gives x and z, with a height of 0 between them. The
    // order is that of the file: the row first, from its start to its end, then the points.
    const Vec3 expected[] = {{-430, 0, 330}, {-430, 0, 334}, {-430, 0, 338}, {-430, 0, 342},
                             {-426, 0, 342}, {-422, 0, 342}, {-418, 0, 342}, {-420, 0, 330}, {-419, 0, 333}};
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_LT(glm::distance(objects[i].position, expected[i]), 1e-3f) << i;
    EXPECT_EQ(objects[7].kind, LevelObject::Kind::Barrier);
    EXPECT_FLOAT_EQ(objects[8].yaw, 30.0f);
}

// A level names the vehicles that can play it: the list shows them, a run with another vehicle is refused
// with the reason and the ones that fit, and a run naming no vehicle takes the first that fits.
TEST(ContentTest, ALevelForSomeVehiclesOnlyRefusesTheOthers) {
    TempDir dir;
    // The list uses vehicle ids, while the command line and the refusal message use indices into
    // the vehicle list: "coach" is 2 and "tipper_truck" is 3.
    const fs::path content = brokenCopy(dir, "levels.json", [](Json& j) { j["levels"][6]["vehicles"] = {"coach", "tipper_truck"}; });
    const auto list = runProgram({"levels", "--content", content.string()});
    ASSERT_EQ(list.status, 0) << list.err;
    const Json levels = Json::parse(list.out);
    EXPECT_EQ(levels[6]["vehicles"], Json({"coach", "tipper_truck"}));
    EXPECT_EQ(levels[6]["mission"], "none");
    // Level 7 has no list of its own, and the command then prints all vehicles instead of leaving
    // the entry empty.
    EXPECT_EQ(levels[7]["vehicles"].size(), loadContent(content).vehicles.size()) << "no list: every vehicle";

    // Vehicle 0 is not one of the two allowed. The refusal has status 2, unlike the 3 for broken
    // content, and must leave the standard output empty.
    const auto refused = runProgram({"--headless", "--level", "6", "--vehicle", "0", "--autoplay", "--content", content.string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("level 6"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("cannot play"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("2 (Coach), 3 (Tipper Truck)"), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;

    // The directory does not exist yet, so no earlier vehicle choice can affect the run. The
    // `prefs` command afterwards reads the same directory to see which vehicle the run stored.
    const std::string save = (dir.path() / "save").string();
    const auto played = runProgram({"--headless", "--level", "6", "--autoplay", "--seconds", "1", "--content", content.string(),
                                    "--data-dir", save});
    ASSERT_EQ(played.status, 0) << played.err;
    const auto chosen = runProgram({"prefs", "get", "SelectedVehicle", "--data-dir", save});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("2"), std::string::npos) << "the Coach, the first that fits: " << chosen.out;
}

} // namespace
} // namespace hh::test
