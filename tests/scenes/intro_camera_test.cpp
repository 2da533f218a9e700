// A level whose content fixes the start camera's pose opens with the intro camera there.
#include "fixtures/engine_fixture.h"
#include "fixtures/temp_dir.h"
#include "gameplay/level.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/math.h"
#include "program/game_setup.h"
#include "progress/prefs_manager.h"
#include "scenes/content.h"
#include "scenes/game_scenes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace hh::test {
namespace {

namespace fs = std::filesystem;

// Edits a copy of the shipped content so that one level has a fixed intro camera, loads the
// gameplay scene from it and compares the camera's pose with the values written. The level is
// chosen through the saved preferences, which therefore have to be set after the systems are added
// and before the scene loads.
class IntroCameraTest : public EngineTest {
protected:
    /// The shipped content with `level` given a fixed intro camera.
    GameContent contentWithIntroCamera(int level, const nlohmann::json& camera) {
        for (const auto& e : fs::directory_iterator(defaultContentDir()))
            fs::copy_file(e.path(), contentDir.path() / e.path().filename());
        nlohmann::json j = nlohmann::json::parse(std::ifstream(contentDir.path() / "levels.json"));
        j["levels"][level]["introCamera"] = camera;
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before loadContent reads it.
        std::ofstream(contentDir.path() / "levels.json") << j.dump(1);
        return loadContent(contentDir.path());
    }

    // Separate folders keep the edited content apart from the data the game systems write.
    TempDir contentDir, data;
};

TEST_F(IntroCameraTest, TheStartCameraTakesTheLevelsPose) {
    const GameContent content =
        contentWithIntroCamera(6, {{"position", {-100.0, 25.0, 40.0}}, {"yaw", 90.0}, {"pitch", 30.0}});
    addGameSystems(*engine, data.path(), defaultContentDir());
    registerGameScenes(*engine, content);
    PrefsManager::SetSelectedLevel(6);
    engine->scenes().loadScene(1);
    runFrames(2);
    LevelController* lc = engine->findObjectOfType<LevelController>();
    ASSERT_NE(lc, nullptr);
    VirtualCamera* cam = lc->instCamera.get();
    ASSERT_NE(cam, nullptr);
    const Vec3 p = cam->transform().position();
    EXPECT_NEAR(p.x, -100.0f, 1e-3f);
    EXPECT_NEAR(p.y, 25.0f, 1e-3f);
    EXPECT_NEAR(p.z, 40.0f, 1e-3f);
    // Pitch is the rotation about x and yaw the one about y.
    const Vec3 euler = quatToEuler(cam->transform().rotation());
    EXPECT_NEAR(euler.x, 30.0f, 0.1f) << "pitch";
    EXPECT_NEAR(euler.y, 90.0f, 0.1f) << "yaw";
}

} // namespace
} // namespace hh::test
