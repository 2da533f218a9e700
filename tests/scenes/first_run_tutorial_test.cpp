// The first-run tutorial of the first career and the first parking level: the hand goes from the
// pedal to the steering to the indicators as the player uses each, and never comes back once done.
#include "fixtures/game_fixture.h"
#include "menu/first_run_tutorial.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "scenes/tutorial_overlay.h"

namespace hh::test {
namespace {

class FirstRunTutorialTest : public GameTest {
protected:
    SceneObject* hand() { return engine->scenes().activeScene()->find("TutorialCanvas/Hand"); }
    bool handShown() {
        SceneObject* h = hand();
        return h && h->activeInHierarchy();
    }
    /// The hand's distance from a control's middle, in canvas units.
    float handFrom(const std::string& control) {
        const auto* h = hand()->getComponent<RectTransform>();
        const auto* c = engine->scenes().activeScene()->find(control)->getComponent<RectTransform>();
        return glm::distance(h->canvasPivot(), c->canvasPivot());
    }
    VehicleInputPanel& controls() { return *engine->findObjectOfType<VehicleInputPanel>(); }
};

TEST_F(FirstRunTutorialTest, TheHandWalksTheNewPlayerThroughPedalSteeringAndIndicatorsOnce) {
    playLevel(0);
    runSeconds(1.5);
    ASSERT_TRUE(handShown());
    EXPECT_NEAR(handFrom("HUD/GasPedal"), 150.0f, 1.0f);

    controls().gasHeld = true;
    runSeconds(0.2);
    controls().gasHeld = false;
    EXPECT_FALSE(handShown()) << "the hand hides as soon as the pedal is used";
    runSeconds(1.0);
    ASSERT_TRUE(handShown());
    EXPECT_NEAR(handFrom("HUD/SteerLeft"), 150.0f, 1.0f) << "and comes back over the steering";

    controls().steerLeftHeld = true;
    runSeconds(0.5);
    controls().steerLeftHeld = false;
    EXPECT_FALSE(handShown());
    runSeconds(1.0);
    EXPECT_NEAR(handFrom("HUD/LeftIndicatorButton"), 150.0f, 1.0f);
    ASSERT_TRUE(engine->system<UiSystem>().tap("HUD/LeftIndicatorButton"));
    runFrames(2);
    EXPECT_FALSE(handShown());
    EXPECT_EQ(prefs->getInt("TutorialDone"), 1);
    // Done, it stays hidden: no step is pointed at again, however long the level lasts.
    runSeconds(15.0);
    EXPECT_FALSE(handShown());

    // The next time the first level is played there is no tutorial at all.
    playLevel(0);
    runSeconds(1.5);
    EXPECT_EQ(hand(), nullptr);
}

TEST_F(FirstRunTutorialTest, AControlNotYetUsedIsPointedAtAgainAfterTheHandHid) {
    playLevel(0);
    runSeconds(1.0);
    ASSERT_TRUE(handShown());
    runSeconds(5.2);
    EXPECT_FALSE(handShown()) << "the hand goes after 5 s";
    runSeconds(1.0);
    EXPECT_TRUE(handShown()) << "and comes back while the pedal has not been used";
    EXPECT_NE(prefs->getInt("TutorialDone"), 1);
}

TEST_F(FirstRunTutorialTest, OnlyTheFirstCareerAndTheFirstParkingLevelHaveIt) {
    int firstCareer = -1;
    for (size_t i = 0; i < content.levels.size() && firstCareer < 0; ++i)
        if (content.levels[i].mode == ModeType::Career) firstCareer = static_cast<int>(i);
    ASSERT_GE(firstCareer, 0);
    for (int level = 0; level < static_cast<int>(content.levels.size()); ++level) {
        const bool expected = level == 0 || level == firstCareer;
        EXPECT_EQ(isTutorialLevel(content, level), expected) << "level " << level;
    }
    playLevel(firstCareer);
    runSeconds(1.5);
    EXPECT_TRUE(handShown());
    playLevel(1);
    runSeconds(1.5);
    EXPECT_EQ(hand(), nullptr);
}

} // namespace
} // namespace hh::test
