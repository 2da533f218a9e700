// A level's instructions show for their seconds of play, wait under the pause, and go.
#include "fixtures/engine_fixture.h"
#include "gameplay/level_instructions.h"
#include "platform/core/scene.h"
#include "platform/ui/text.h"

#include <gtest/gtest.h>

namespace hh::test {
namespace {

// Builds the smallest scene the component needs. LevelInstructions sits on the parent and the
// panel is its child, so hiding the panel does not switch off the component that times it.
class LevelInstructionsTest : public EngineTest {
protected:
    LevelInstructions* note = nullptr;
    SceneObject* panel = nullptr;
    Text* text = nullptr;
    void SetUp() override {
        loadScene(0, [&](Scene& s) {
            SceneObject& hud = s.createObject("HUD");
            note = &hud.addComponent<LevelInstructions>();
            panel = &s.createObject("Panel", &hud);
            text = &panel->addComponent<Text>();
            note->panel = panel;
            note->text = text;
            // Starts hidden, so a visible panel can only be the work of show.
            panel->setActive(false);
        });
    }
};

// Counts game time alone: 1.0 s before the pause and 0.9 s after it make 1.9 of the 2 seconds, and
// 0.2 more ends it. The 5 s under the pause must not count.
TEST_F(LevelInstructionsTest, ShowsForItsSecondsOfPlayAndWaitsUnderThePause) {
    note->showSeconds = 2.0f;
    note->show("Back up to the trailer");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(text->text, "Back up to the trailer");
    runSeconds(1.0);
    engine->time().setTimeScale(0.0f); // paused: the text stays
    runSeconds(5.0);
    EXPECT_TRUE(panel->activeSelf());
    engine->time().setTimeScale(1.0f);
    runSeconds(0.9);
    EXPECT_TRUE(panel->activeSelf()) << "just before its end";
    runSeconds(0.2);
    EXPECT_FALSE(panel->activeSelf()) << "just after its end";
}

// An empty text must neither open a blank panel nor start the timer.
TEST_F(LevelInstructionsTest, AnEmptyTextShowsNothing) {
    note->show("");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(note->showing());
}

} // namespace
} // namespace hh::test
