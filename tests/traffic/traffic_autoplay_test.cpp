// The bot driver in the town's traffic: it clears a career level among traffic without touching a car
// or running a red light, and free roam has traffic too.
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace hh::test {
namespace {

TEST(TrafficAutoplayTest, ACareerLevelInTrafficIsClearedWithoutATouchOrARedLightRun) {
    TempDir save;
    const auto r = runProgram({"--headless", "--level", "8", "--vehicle", "0", "--autoplay", "--data-dir", save.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["result"], "cleared") << r.out;
    EXPECT_GT(j["traffic_cars"].get<int>(), 10) << r.out;
    EXPECT_EQ(j["traffic_hits"], 0) << r.out;
    EXPECT_EQ(j["red_lights_run"], 0) << r.out;
}

TEST(TrafficAutoplayTest, FreeRoamHasTraffic) {
    TempDir save;
    const auto r = runProgram({"--headless", "--free-roam", "--seconds", "40", "--autoplay", "--data-dir", save.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_GT(j["traffic_cars"].get<int>(), 10) << r.out;
}

} // namespace
} // namespace hh::test
