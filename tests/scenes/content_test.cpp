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

TEST(ContentTest, ShippedContentHasTheLevelListTheMenuOffers) {
    const GameContent c = loadContent(defaultContentDir());
    ASSERT_EQ(c.levels.size(), 20u);
    EXPECT_EQ(c.levels.front().mode, ModeType::EasyParking) << "the first level belongs to the first mode";
    int career = 0, easy = 0, hard = 0;
    for (const LevelEntry& l : c.levels) {
        career += l.mode == ModeType::Career;
        easy += l.mode == ModeType::EasyParking;
        hard += l.mode == ModeType::HardParking;
        if (l.mode == ModeType::Career) {
            EXPECT_GE(l.checkpoints.size(), 3u) << l.name;
            EXPECT_TRUE(l.toLoadTraffic) << l.name;
        } else {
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
    for (const auto& v : c.vehicles) (v.kind == "bus" ? bus : truck) = true;
    EXPECT_TRUE(bus && truck);
}

/// A copy of the shipped content with one file changed.
fs::path brokenCopy(const TempDir& dir, const std::string& file, const std::function<void(Json&)>& change) {
    for (const auto& e : fs::directory_iterator(defaultContentDir())) fs::copy_file(e.path(), dir.path() / e.path().filename());
    Json j = Json::parse(std::ifstream(dir.path() / file));
    change(j);
    std::ofstream(dir.path() / file) << j.dump(1);
    return dir.path();
}

struct BrokenCase {
    const char* file;
    std::function<void(Json&)> change;
    const char* where;   // the entry and field the message must name
    const char* problem; // a word of the problem
};

TEST(ContentTest, BrokenContentNamesTheFileTheEntryAndTheField) {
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
        {"vehicles.json", [](Json& j) { j["vehicles"][1]["handling"]["massKg"] = -5; }, "vehicles[1].handling.massKg", "between"},
        {"vehicles.json", [](Json& j) { j["vehicles"][2]["kind"] = "tractor"; }, "vehicles[2].kind", "bus"},
        {"vehicles.json", [](Json& j) { j["vehicles"][3]["id"] = j["vehicles"][0]["id"]; }, "vehicles[3].id", "unique"},
        {"world.json", [](Json& j) { j["roads"][5]["to"] = "Nowhere"; }, "roads[5].to", "Nowhere"},
        {"world.json", [](Json& j) { j["roadNodes"][2]["at"] = {1200, 0}; }, "roadNodes[2].at", "outside"},
    };
    for (const BrokenCase& c : cases) {
        TempDir dir;
        const fs::path content = brokenCopy(dir, c.file, c.change);
        try {
            loadContent(content);
            ADD_FAILURE() << "no error for " << c.where;
        } catch (const ContentError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find((content / c.file).string()), std::string::npos) << m;
            EXPECT_NE(m.find(c.where), std::string::npos) << m;
            EXPECT_NE(m.find(c.problem), std::string::npos) << m;
        }
    }
}

TEST(ContentTest, ASyntaxErrorNamesTheFile) {
    TempDir dir;
    brokenCopy(dir, "levels.json", [](Json&) {});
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
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--content", dir.path().string(), "levels"},
          std::vector<std::string>{"--content", dir.path().string(), "--data-dir", data.path().string(), "--headless",
                                   "--seconds", "1"}}) {
        const auto r = runProgram(args);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("levels[7].mode"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(ContentTest, LevelsCommandPrintsTheList) {
    const auto r = runProgram({"levels"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = Json::parse(r.out);
    ASSERT_EQ(j.size(), 20u);
    EXPECT_EQ(j[0]["index"], 0);
    EXPECT_EQ(j[0]["mode"], "EasyParking");
    EXPECT_EQ(j[6]["mode"], "Career");
    EXPECT_GT(j[6]["checkpoints"].get<int>(), 0);
    EXPECT_EQ(j[0]["hitsAllowed"], 3);
}

} // namespace
} // namespace hh::test
