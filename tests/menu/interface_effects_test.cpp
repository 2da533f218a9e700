// The tutorial hand and the interface effects: where the hand goes and when it goes away, typed texts,
// fading pictures, two-state buttons, reward labels and the cross-promotion button.
#include "events/game_event.h"
#include "fixtures/engine_fixture.h"
#include "menu/cross_promo_button.h"
#include "menu/reward_cash_text.h"
#include "menu/sprite_change_tween.h"
#include "menu/toggle_color.h"
#include "menu/tutorial_maker.h"
#include "menu/typed_text_sequence.h"
#include "platform/core/assets.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/device/device.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "fixtures/temp_dir.h"

#include <optional>

namespace hh::test {
namespace {

// Builds small scenes around one interface component at a time and compares its state at chosen
// moments of simulated time. The tween system is added in the fixture's constructor, before a
// scene is loaded, so the animated components find it running. Most checks are placed just before
// and just after a moment of change, so altering a duration in a component means moving the sample
// times here too.
class EffectsTest : public EngineTest {
protected:
    EffectsTest() { engine->addSystem<TweenSystem>(*engine); }
};

// Sets up a hidden hand and two targets on opposite sides. The hand's place is the target's
// position plus the offset, so the pedal at (10, 0, 0) puts it at (10, 1, 0).
class TutorialHandTest : public EffectsTest {
protected:
    TutorialMaker* maker = nullptr;
    SceneObject* hand = nullptr;
    SceneObject* pedal = nullptr;
    SceneObject* wheel = nullptr;
    GameEvent* pressed = nullptr;

    TutorialHandTest() {
        pressed = &engine->assets().get<GameEvent>("onTutorialPedal");
        loadScene(0, [&](Scene& s) {
            maker = &s.createObject("Tutorial").addComponent<TutorialMaker>();
            hand = &s.createObject("Hand");
            hand->setActive(false);
            maker->handTransform = &hand->transform();
            maker->offsetToPlace = {0.0f, 1.0f, 0.0f};
            // The same event object is raised by the press test, which is how a press reaches the
            // maker.
            maker->listener.Event = pressed;
            pedal = &s.createObject("Pedal");
            pedal->transform().setPosition({10.0f, 0.0f, 0.0f});
            wheel = &s.createObject("Wheel");
            wheel->transform().setPosition({-10.0f, 0.0f, 0.0f});
        });
    }
};

// The hand is checked at 0.5 + 4.4 = 4.9 seconds, still shown, and at 5.1 seconds, hidden. The
// scale must end at full size, so the animation has to be finished and not merely stopped halfway
// through a pulse.
TEST_F(TutorialHandTest, TheHandShowsOverItsTargetAndHidesFiveSecondsLater) {
    maker->GenerateAtPoint(pedal->transform());
    EXPECT_TRUE(hand->activeSelf());
    runSeconds(0.5);
    EXPECT_NEAR(glm::distance(hand->transform().position(), Vec3(10.0f, 1.0f, 0.0f)), 0.0f, 1e-3f);
    EXPECT_LT(hand->transform().localScale().x, 1.0f) << "the hand pulses from three quarters of its size";
    runSeconds(4.4);
    EXPECT_TRUE(hand->activeSelf());
    runSeconds(0.2);
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_FLOAT_EQ(hand->transform().localScale().x, 1.0f) << "its animation is completed when it hides";
}

// The second call does not cancel or extend the first call's hide. Called at 3 seconds, it leaves
// the hand over the wheel for only about 2 seconds.
TEST_F(TutorialHandTest, ASecondTargetWithinFiveSecondsMovesTheHandButTheFirstHideStillComes) {
    maker->GenerateAtPoint(pedal->transform());
    runSeconds(3.0);
    maker->GenerateAtPoint(wheel->transform());
    runSeconds(0.1);
    EXPECT_NEAR(glm::distance(hand->transform().position(), Vec3(-10.0f, 1.0f, 0.0f)), 0.0f, 1e-3f);
    runSeconds(2.0); // 5.1 s after the first call
    EXPECT_FALSE(hand->activeSelf());
}

// A press hides the hand at once, without waiting for a frame. The check continues to 7 seconds,
// beyond the pending hide at 5, and the animation must no longer be active.
TEST_F(TutorialHandTest, PressingTheControlHidesTheHandAndItStaysHidden) {
    maker->GenerateAtPoint(pedal->transform());
    runSeconds(1.0);
    pressed->Raise();
    EXPECT_FALSE(hand->activeSelf());
    // The hide still pending from the call, and the frames after it, bring nothing back.
    runSeconds(6.0);
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_FALSE(maker->animatedTween.isActive());
}

TEST_F(TutorialHandTest, OnlyTheFourKindsOfAnimationAreTaken) {
    const struct {
        // Values 0 to 3 are accepted. The cases share one maker and their order matters: 4 and -1
        // follow MoveUp, so being ignored shows as MoveUp staying in force.
        int asked;
        TutorialMaker::typeOfAnimation after;
    } cases[] = {{1, TutorialMaker::typeOfAnimation::MoveUp},  {4, TutorialMaker::typeOfAnimation::MoveUp},
                 {-1, TutorialMaker::typeOfAnimation::MoveUp}, {3, TutorialMaker::typeOfAnimation::Shake},
                 {0, TutorialMaker::typeOfAnimation::Scale},   {2, TutorialMaker::typeOfAnimation::MoveDown}};
    for (const auto& c : cases) {
        maker->ChangeAnimatedType(c.asked);
        EXPECT_EQ(maker->currentTypeOfAnimation, c.after) << "asked " << c.asked;
    }
}

// The place is at y = 1. A start 2 below it would be at -1, which is why the hand must still be
// under 0 after one frame. The second reading comes just short of a full second, hence the wider
// tolerance.
TEST_F(TutorialHandTest, TheMoveUpHandRisesToItsPlaceFromBelow) {
    maker->ChangeAnimatedType(1);
    maker->MovementY = 2.0f;
    maker->GenerateAtPoint(pedal->transform());
    runFrames(1);
    EXPECT_LT(hand->transform().position().y, 0.0f) << "it starts below the place";
    runSeconds(0.98);
    EXPECT_NEAR(hand->transform().position().y, 1.0f, 0.05f);
}

// The first text has 20 characters at 0.05 seconds each, so it is complete after 1 second. After
// the 0.5 second pause, Park takes 4 * 0.05 = 0.2 seconds and ends at 1.7, and another pause puts
// the completion at 2.2.
TEST_F(EffectsTest, TwentyCharactersAtAFiftiethOfASecondEachAreTypedInOneSecond) {
    Text* label = nullptr;
    TypedTextSequence* seq = nullptr;
    int completed = 0;
    loadScene(0, [&](Scene& s) {
        SceneObject& o = s.createObject("Intro");
        label = &o.addComponent<Text>();
        seq = &o.addComponent<TypedTextSequence>();
        seq->toAnimateText = label;
        seq->toShow = {"Drive to the depot!!", "Park"};
        seq->multiplier = 0.05f;
        seq->delayBetween = 0.5f;
        seq->onCompleteSequence.add([&] { ++completed; });
    });
    runSeconds(0.5);
    EXPECT_NEAR(static_cast<double>(label->text.size()), 10.0, 1.0) << "half the text in half the time";
    runSeconds(0.52);
    EXPECT_EQ(label->text, "Drive to the depot!!");
    runSeconds(0.5); // the pause between texts
    // At 1.52 seconds the first text is gone and the second has not yet received its first letter.
    EXPECT_EQ(label->text.size(), 0u);
    runSeconds(0.3);
    EXPECT_EQ(label->text, "Park");
    // The full text alone does not complete the sequence; the pause after the last text has to
    // pass too.
    EXPECT_EQ(completed, 0);
    runSeconds(0.6);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(label->text, "");
    // Started again after the end, it only clears the label and reports the end again.
    label->text = "x";
    // No frame runs between this call and the checks, so both the clearing and the second report
    // happen inside Initiate.
    seq->Initiate();
    EXPECT_EQ(label->text, "");
    EXPECT_EQ(completed, 2);
}

// A picture fades in for 1.5 seconds and out for 1.5 seconds. With a single entry the sequence has
// to come back to the same picture, and three rounds show that it keeps going.
TEST_F(EffectsTest, OnePictureInOrderFadesInAndOutForever) {
    Image* image = nullptr;
    loadScene(0, [&](Scene& s) {
        SceneObject& o = s.createObject("Backdrop");
        image = &o.addComponent<Image>();
        // Starts transparent, so the first sample at 1.5 seconds can only be opaque if the fade in
        // has run.
        image->color.w = 0.0f;
        auto& loop = o.addComponent<SpriteChangeTween>();
        loop.image = image;
        loop.allSprites = {"truck"};
    });
    for (int round = 0; round < 3; ++round) {
        runSeconds(1.5);
        EXPECT_EQ(image->sprite, "truck");
        EXPECT_NEAR(image->color.w, 1.0f, 0.02f) << "round " << round;
        runSeconds(1.5);
        EXPECT_NEAR(image->color.w, 0.0f, 0.05f) << "round " << round;
    }
}

// With three pictures a random start may be 0 or 1. Several seeds are tried because a single one
// could avoid the last picture by chance.
TEST_F(EffectsTest, PicturesComeInTurnAndARandomStartIsNeverTheLast) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        engine->random().seed(seed);
        SpriteChangeTween* loop = nullptr;
        loadScene(0, [&](Scene& s) {
            SceneObject& o = s.createObject("Backdrop");
            loop = &o.addComponent<SpriteChangeTween>();
            loop->image = &o.addComponent<Image>();
            loop->allSprites = {"a", "b", "c"};
            loop->randomOrder = true;
        });
        runFrames(1);
        const int first = loop->current();
        EXPECT_LT(first, 2) << "seed " << seed;
        // Slightly more than one 3 second round, so exactly one change has happened. As the start
        // is below 2, the next index needs no wrap to 0.
        runSeconds(3.05);
        EXPECT_EQ(loop->current(), first + 1) << "seed " << seed;
    }
}

// The colour and the animator flag are separate states: each has its own flip and its own reset,
// and neither reset touches the other. The component is never handed the image, so it has to find
// the one on its own object.
TEST_F(EffectsTest, ATwoStateButtonFlipsItsFlagAndColourAndResets) {
    toggle_color* t = nullptr;
    Image* img = nullptr;
    loadScene(0, [&](Scene& s) {
        SceneObject& o = s.createObject("Siren");
        img = &o.addComponent<Image>();
        t = &o.addComponent<toggle_color>();
        t->color1 = {1, 0, 0, 1};
        t->color2 = {0, 0, 1, 1};
    });
    t->modify_color();
    EXPECT_EQ(img->color, Vec4(0, 0, 1, 1));
    t->modify_color();
    EXPECT_EQ(img->color, Vec4(1, 0, 0, 1));
    t->color_change();
    EXPECT_TRUE(t->isChange());
    // Moves to the second colour again, so that the reset below has something to undo.
    t->modify_color();
    t->reset_color();
    EXPECT_FALSE(t->modifyColor);
    EXPECT_EQ(img->color, Vec4(1, 0, 0, 1));
    EXPECT_TRUE(t->isChange()) << "the colour's reset leaves the animator flag";
    t->reset_anim();
    EXPECT_FALSE(t->isChange());
    EXPECT_FALSE(t->changeColor);
}

// The amount has to be stored before the scene loads, because the label is read right after
// loading, with no frame run in between.
TEST_F(EffectsTest, TheRewardLabelShowsTheStoredAmountOrTwoThousand) {
    const struct {
        std::optional<int> stored;
        const char* shown;
    } cases[] = {{std::nullopt, "+ 2000"}, {3500, "+ 3500"}};
    for (const auto& c : cases) {
        // Makes the first case a true missing key and keeps a stored amount from carrying over.
        prefs->deleteKey("RewardedAdMultiple");
        if (c.stored) prefs->setInt("RewardedAdMultiple", *c.stored);
        Text* label = nullptr;
        loadScene(0, [&](Scene& s) {
            SceneObject& o = s.createObject("Reward");
            label = &o.addComponent<Text>();
            o.addComponent<RewardCashText>();
        });
        EXPECT_EQ(label->text, c.shown);
    }
}

// The identifier goes into the address of a store page, so characters with a meaning of their own
// are refused: an ampersand, for one, would begin another query parameter. The outcome is read
// from the log, since the browser command names a file that does not exist.
TEST_F(EffectsTest, CrossPromotionOpensOnlyAStorePageOfAPackageIdentifier) {
    TempDir dir;
    Device& device = engine->addSystem<Device>(engine->log());
    device.setBrowserCommand((dir.path() / "no-browser").string()); // nothing is really launched
    CrossPromoButton* button = nullptr;
    loadScene(0, [&](Scene& s) { button = &s.createObject("MoreGames").addComponent<CrossPromoButton>(); });
    const struct {
        const char* id;
        const char* opened; // empty: nothing is opened
    } cases[] = {{"com.maker.citycoach", "https://play.google.com/store/apps/details?id=com.maker.citycoach"},
                 {"com.maker.x&referrer=evil", ""},
                 {"x; rm -rf ~", ""},
                 {"", ""},
                 {".hidden", ""}};
    for (const auto& c : cases) {
        // Several cases expect the same refusal text, so a line left from an earlier case would
        // satisfy a later one.
        log.clear();
        button->bundleID = c.id;
        button->HandleClick();
        if (*c.opened) EXPECT_TRUE(log.contains(std::string("for '") + c.opened + "'")) << c.id;
        else EXPECT_TRUE(log.contains("not a package identifier")) << c.id;
    }
}

} // namespace
} // namespace hh::test
