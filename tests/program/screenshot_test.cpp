// The screenshot a tester or CI takes of a level played in the window (offscreen): the right size, a
// real picture, and the heads-up display drawn over it.
#include "fixtures/render_scene.h"
#include "fixtures/run_program.h"
#include "fixtures/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <tuple>

namespace hh::test {
namespace {

/// Close to a colour of the heads-up display; grass, brick and tarmac are further off.
::testing::AssertionResult near(const Vec3& c, const Vec3& wanted) {
    const Vec3 d = glm::abs(c - wanted);
    if (d.x < 22.0f && d.y < 22.0f && d.z < 22.0f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << c.x << ", " << c.y << ", " << c.z << ")";
}

const Vec3 kGasGreen{63, 147, 74};
const Vec3 kBrakeRed{171, 50, 44};
const Vec3 kButtonFace{28, 33, 43};

TEST(ProgramScreenshotTest, ALevelInTheWindowShowsTheSceneUnderTheHeadsUpDisplay) {
    TempDir dir;
    const auto shot = dir.path() / "level.png";
    const auto r = runProgram({"--level", "6", "--seconds", "5", "--screenshot", shot.string(), "--data-dir",
                               (dir.path() / "save").string()},
                              {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image img = loadPng(shot);
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    EXPECT_GT(img.distinctColours(), 500); // a scene, not a cleared screen
    // The pedals at the bottom right: the green gas pedal and, left of it, the red brake.
    EXPECT_TRUE(near(img.at(1140, 500), kGasGreen));
    EXPECT_TRUE(near(img.at(1240, 680), kGasGreen));
    EXPECT_TRUE(near(img.at(995, 550), kBrakeRed));
    // The pause button at the top left, beside "Level 7".
    EXPECT_TRUE(near(img.at(30, 30), kButtonFace));
    // Sky above the street, behind the buttons.
    const Vec3 sky = img.at(640, 20);
    EXPECT_GT(sky.z, sky.x);
}

TEST(ProgramScreenshotTest, TheDialoguesShowTheSceneDimmedBehindThemNotABlackScreen) {
    struct Case {
        const char* name;
        const char* level;
        const char* steps;
    };
    const Case cases[] = {
        {"pause dialogue on a career route", "6", "wait 3\nclick HUD/PauseButton\nwait 0.5\n"},
        {"level-clear dialogue after parking", "0", "autoplay\nwait 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto script = dir.path() / "steps.txt";
        std::ofstream(script) << c.steps;
        const auto shot = dir.path() / "dialogue.png";
        const auto r = runProgram({"--level", c.level, "--script", script.string(), "--screenshot", shot.string(),
                                   "--data-dir", (dir.path() / "save").string()},
                                  {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        ASSERT_EQ(r.status, 0) << r.err;
        const Image img = loadPng(shot);
        ASSERT_EQ(img.width, 1280);
        // Beside the dialogue's box (which spans x 306..974 at most): the dimmed scene.
        std::set<std::tuple<int, int, int>> colours;
        double brightness = 0.0;
        int n = 0;
        for (int y = 0; y < img.height; y += 4) {
            for (const int x : {8, 120, 250, 1030, 1150, 1270}) {
                const Vec3 p = img.at(x, y);
                colours.insert({static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z)});
                brightness += (p.x + p.y + p.z) / 3.0;
                ++n;
            }
        }
        EXPECT_GT(colours.size(), 8u) << "a picture behind the dialogue";
        EXPECT_GT(brightness / n, 20.0) << "not a black screen";
    }
}

TEST(ProgramScreenshotTest, AScriptInTheWindowEndsOnItsLastScreen) {
    TempDir dir;
    const auto script = dir.path() / "steps.txt";
    std::ofstream(script) << "click PlayScreen/PlayButton\nwait 0.5\n";
    const auto shot = dir.path() / "levels.png";
    const auto r = runProgram({"--script", script.string(), "--screenshot", shot.string(), "--data-dir",
                               (dir.path() / "save").string()},
                              {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["result"], "passed");
    const Image img = loadPng(shot);
    ASSERT_EQ(img.width, 1280);
    EXPECT_GT(img.distinctColours(), 100);
}

TEST(ProgramScreenshotTest, APortraitLevelIsAnUprightPictureWithItsThumbControls) {
    TempDir dir;
    const auto shot = dir.path() / "portrait.png";
    const auto r = runProgram({"--portrait-level", "3", "--seconds", "5", "--screenshot", shot.string(), "--data-dir",
                               (dir.path() / "save").string()},
                              {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Image img = loadPng(shot);
    ASSERT_EQ(img.width, 720);
    ASSERT_EQ(img.height, 1280);
    EXPECT_GT(img.distinctColours(), 300); // a course, not a cleared screen
    // The pedal area at the bottom right, the pause button at the top right, the first heart at the top left.
    EXPECT_TRUE(near(img.at(560, 940), {42, 125, 59}));
    EXPECT_TRUE(near(img.at(620, 100), kButtonFace));
    EXPECT_TRUE(near(img.at(64, 70), {230, 38, 51}));
}

TEST(ProgramScreenshotTest, TheMenuWindowTurnsUprightForThePortraitGameAndBackAfterIt) {
    const std::string toPortrait = "click PlayScreen/PlayButton\nclick LevelScreen/PortraitButton\n"
                                   "click LevelScreen/PortraitPanel/Box/PortraitLevel_0\nclick VehicleScreen/PlayButton\n"
                                   "wait 1\nexpect-scene 5\n";
    const std::pair<std::string, bool> cases[] = {
        {toPortrait, true},
        {toPortrait + "click PortraitCanvas/PauseButton\nclick PortraitCanvas/PausePanel/Menu\nwait 1\nexpect-scene 0\n", false},
    };
    for (const auto& [steps, upright] : cases) {
        TempDir dir;
        const auto script = dir.path() / "turn.txt";
        std::ofstream(script) << steps;
        const auto shot = dir.path() / "turn.png";
        const auto r = runProgram({"--script", script.string(), "--screenshot", shot.string(), "--data-dir",
                                   (dir.path() / "save").string()},
                                  {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        const Image img = loadPng(shot);
        if (upright) {
            // Turned as a phone turns (fitted to the offscreen display's height), not squeezed into the
            // menu window's 720 rows.
            EXPECT_NEAR(static_cast<double>(img.width) / img.height, 9.0 / 16.0, 0.01);
            EXPECT_GT(img.height, 720);
        } else {
            // Back in the menu at the window's own size.
            EXPECT_EQ(img.width, 1280);
            EXPECT_EQ(img.height, 720);
        }
    }
}

} // namespace
} // namespace hh::test
