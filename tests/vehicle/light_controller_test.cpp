// The vehicle's sound effects follow the saved sound setting: on when it holds 1, or when nothing is stored yet.
#include "fixtures/game_fixture.h"
#include "vehicle/light_controller.h"

#include <optional>

namespace hh::test {
namespace {

class LightControllerSoundTest : public GameTest {};

TEST_F(LightControllerSoundTest, EffectsSoundOnlyWhileTheSoundSettingHoldsOne) {
    struct Case {
        std::optional<int> stored;
        bool sounds;
    };
    const Case cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {std::nullopt, true}};  // nothing stored: the menu's default, on
    GameControllerScript& gc = playLevel(6);
    runUntilPlaying();
    LightController& lights = *gc.lights();
    const auto sources = [&](const std::string& name) {
        int n = 0;
        for (Transform* c : lights.transform().children()) n += c->sceneObject().name == name;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : std::string("missing"));
        // Written after the level applied the setting, as a hand-edited save would hold it.
        if (c.stored) prefs->setInt("Sound", *c.stored);
        else prefs->openInMemory();
        lights.playHornSound();
        lights.playParkSound();
        EXPECT_EQ(sources("hornSound"), c.sounds ? 1 : 0);
        EXPECT_EQ(sources("parkSound"), c.sounds ? 1 : 0);
        // Gone before the next case.
        runSeconds(5.0);
        ASSERT_EQ(sources("hornSound") + sources("parkSound"), 0);
    }
}

} // namespace
} // namespace hh::test
