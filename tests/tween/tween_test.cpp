// Tweens of transforms and values: where things are during and after a tween, in game or real time.
#include "fixtures/engine_fixture.h"
#include "platform/core/scene_object.h"
#include "platform/tween/tween_system.h"

#include <string>
#include <vector>

namespace hh::test {
namespace {

// Checks what tweens have done to transforms, captured variables and event logs after a known
// stretch of time. A test makes its tween through the fixture's tw pointer, sets it up by chained
// calls, then steps the engine with runSeconds or runFrames, which is what moves the tween on.
// Many tests pick Ease::Linear so that the expected midway value is plain arithmetic. Sixty frames
// make one second here, which the tests that count frames rely on.
constexpr float kTol = 1e-3f;

class TweenTest : public EngineTest {
protected:
    TweenTest() { tw = &engine->addSystem<TweenSystem>(*engine); }

    // The scene is loaded on the first call and reused by later ones, so tests that tween nothing
    // but values load none.
    SceneObject& object(const std::string& name = "box") {
        if (!m_scene) m_scene = &loadScene(0, [](Scene&) {});
        return m_scene->createObject(name);
    }

    TweenSystem* tw = nullptr;

private:
    Scene* m_scene = nullptr;
};

void expectVec(const Vec3& got, const Vec3& want, float tol = kTol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Transforms ------------------------------------------------------------------------------------

TEST_F(TweenTest, MoveGoesThereOverItsDurationAndCallsBackOnce) {
    SceneObject& parent = object("parent");
    parent.transform().setPosition({100, 0, 0});
    SceneObject& box = object();
    // The box takes its parent without keeping its world place, so it begins at world x 100.
    // Halfway to 110 is therefore 105; from 0 it would be 55.
    box.transform().setParent(&parent.transform(), false);

    int completions = 0;
    Tween t = tw->move(box.transform(), {110, 0, 0}, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completions; });
    runSeconds(0.5);
    expectVec(box.transform().position(), {105, 0, 0});
    EXPECT_TRUE(t.isPlaying());
    runSeconds(0.5);
    expectVec(box.transform().position(), {110, 0, 0});
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.isActive());
    runSeconds(1);
    EXPECT_EQ(completions, 1);

    // move takes a world position, moveLocal one relative to the parent: local (0, 2, 0) under a
    // parent at x 100 is world (100, 2, 0).
    tw->moveLocal(box.transform(), {0, 2, 0}, 0.5f);
    runSeconds(0.5);
    expectVec(box.transform().localPosition(), {0, 2, 0});
    expectVec(box.transform().position(), {100, 2, 0});
}

TEST_F(TweenTest, RotationTakesTheShortestWayUnlessToldToTurnThroughTheAngles) {
    SceneObject& a = object("a");
    a.transform().setEulerAngles({0, 350, 0});
    tw->rotate(a.transform(), Vec3{0, 10, 0}, 1.0f).setEase(Ease::Linear);
    runSeconds(0.5);
    // Halfway through the 20 degree turn across north, not 170 degrees the long way round.
    EXPECT_NEAR(deltaAngle(yawOf(a.transform().forward()), 0.0f), 0.0f, 0.5f);
    runSeconds(0.5);
    EXPECT_NEAR(deltaAngle(yawOf(a.transform().forward()), 10.0f), 0.0f, 0.05f);

    SceneObject& spinner = object("spinner");
    // A full turn ends where it began, so the shortest way would be no turn at all. Running
    // through the angles instead gives a yaw of 180 at half time.
    tw->rotate(spinner.transform(), Vec3{0, 360, 0}, 1.0f, RotateMode::Euler).setEase(Ease::Linear);
    runSeconds(0.5);
    EXPECT_NEAR(yawOf(spinner.transform().forward()), 180.0f, 0.5f);
    runSeconds(0.5);
    EXPECT_LT(angleBetween(spinner.transform().rotation(), kIdentityRotation), 0.1f);

    SceneObject& q = object("quat");
    const Quat goal = eulerToQuat({30, 60, 0});
    tw->rotate(q.transform(), goal, 0.25f);
    runSeconds(0.25);
    EXPECT_LT(angleBetween(q.transform().rotation(), goal), 0.05f);
}

TEST_F(TweenTest, ScaleAndAFromTweenThatStartsAtTheGivenValue) {
    SceneObject& button = object();
    button.transform().setLocalScale(Vec3(2.0f));
    // from() makes the given 0.75 the start and the scale the button has now, 2, the end. Halfway
    // is 0.75 + 1.25 / 2 = 1.375.
    tw->scale(button.transform(), 0.75f, 1.0f).from().setEase(Ease::Linear);
    // A "from" tween shows its start at once, before the first frame.
    expectVec(button.transform().localScale(), Vec3(0.75f));
    runSeconds(0.5);
    expectVec(button.transform().localScale(), Vec3(1.375f));
    runSeconds(0.5);
    expectVec(button.transform().localScale(), Vec3(2.0f));

    SceneObject& hand = object("hand");
    hand.transform().setPosition({0, 5, 0});
    tw->move(hand.transform(), {0, 3, 0}, 1.0f).from();
    expectVec(hand.transform().position(), {0, 3, 0});
    runSeconds(1);
    expectVec(hand.transform().position(), {0, 5, 0});
}

TEST_F(TweenTest, LookAtTurnsToFaceThePointWithWorldUpKept) {
    SceneObject& marker = object();
    marker.transform().setPosition({0, 1.5f, 0});
    const Vec3 cameraPos{10, 8, -10};
    tw->lookAt(marker.transform(), cameraPos, 1.0f);
    runSeconds(0.5);
    const float halfway = angleBetween(marker.transform().forward(), cameraPos - Vec3{0, 1.5f, 0});
    EXPECT_GT(halfway, 1.0f);
    runSeconds(0.5);
    EXPECT_LT(angleBetween(marker.transform().forward(), cameraPos - Vec3{0, 1.5f, 0}), 0.1f);
    // Facing the point leaves the roll open. A level right axis and a rising up axis rule out a
    // tilted or upside-down result.
    EXPECT_NEAR(marker.transform().right().y, 0.0f, 1e-4f);
    EXPECT_GT(marker.transform().up().y, 0.0f);
}

TEST_F(TweenTest, ShakesStayWithinTheirStrengthDieDownAndEndWhereTheyStarted) {
    struct Case {
        const char* name;
        int kind; // 0 position, 1 rotation, 2 scale
        Vec3 strength;
    };
    const Case cases[] = {{"position", 0, Vec3(0.5f)}, {"rotation", 1, Vec3(20.0f)}, {"scale", 2, Vec3(1.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = object(c.name);
        o.transform().setLocalPosition({1, 2, 3});
        o.transform().setLocalEulerAngles({0, 45, 0});
        o.transform().setLocalScale(Vec3(2.0f));
        const Vec3 basePos = o.transform().localPosition();
        const Quat baseRot = o.transform().localRotation();
        const Vec3 baseScale = o.transform().localScale();
        auto offset = [&] {
            if (c.kind == 0) return glm::length(o.transform().localPosition() - basePos);
            if (c.kind == 1) return angleBetween(o.transform().localRotation(), baseRot);
            return glm::length(o.transform().localScale() - baseScale);
        };
        if (c.kind == 0) tw->shakePosition(o.transform(), 2.0f, c.strength, 10, 45.0f, true);
        if (c.kind == 1) tw->shakeRotation(o.transform(), 2.0f, c.strength, 10, 45.0f, true);
        if (c.kind == 2) tw->shakeScale(o.transform(), 2.0f, c.strength, 10, 45.0f, true);

        float earlyMax = 0.0f, lateMax = 0.0f;
        for (int f = 0; f < 120; ++f) {
            runFrames(1);
            const float d = offset();
            // Strength is per axis, so the limit on the combined offset is the length of the
            // vector: 0.5 on three axes allows about 0.87.
            EXPECT_LE(d, glm::length(c.strength) + 1e-3f);
            // Compares the first half second with the last. Frame 119 is left out of the late peak
            // because the shake has ended there; the return to the base is checked below.
            if (f < 30) earlyMax = std::max(earlyMax, d);
            if (f >= 90 && f < 119) lateMax = std::max(lateMax, d);
        }
        // A shake that did nothing would pass the upper limit, so it must also reach a fifth of
        // its strength, such as 4 degrees for rotation.
        EXPECT_GT(earlyMax, 0.2f * c.strength.x);
        EXPECT_LT(lateMax, earlyMax);
        expectVec(o.transform().localPosition(), basePos);
        EXPECT_LT(angleBetween(o.transform().localRotation(), baseRot), 0.01f);
        expectVec(o.transform().localScale(), baseScale);
    }
}

// Values, fades and typing -------------------------------------------------------------------------

TEST_F(TweenTest, ValueTweensHandEachFrameTheirValueToTheSetter) {
    Vec3 velocity{0, 0, 20};
    std::vector<float> speeds;
    // The empty first argument means no target object. The setter logs the speed as well, so that
    // the whole course can be checked and not just the end.
    tw->value({}, velocity, Vec3(0.0f), 0.5f, [&](const Vec3& v) {
        velocity = v;
        speeds.push_back(glm::length(v));
    });
    float brightness = 0.0f;
    tw->value({}, 0.0f, 5.0f, 0.5f, [&](float b) { brightness = b; }).setEase(Ease::Linear);
    Vec4 colour{1, 1, 1, 1};
    tw->value({}, colour, Vec4(1, 0, 0, 0.5f), 0.5f, [&](const Vec4& c) { colour = c; });

    runSeconds(0.25);
    EXPECT_NEAR(brightness, 2.5f, 0.01f);
    runSeconds(0.25);
    expectVec(velocity, Vec3(0.0f));
    EXPECT_FLOAT_EQ(brightness, 5.0f);
    EXPECT_FLOAT_EQ(colour.w, 0.5f);
    EXPECT_FLOAT_EQ(colour.y, 0.0f);
    // Half a second is 30 frames, and one fewer is tolerated. ASSERT stops the test on a short
    // list, since the loop below would pass an empty one without comparing anything.
    ASSERT_GE(speeds.size(), 29u);
    for (size_t i = 1; i < speeds.size(); ++i) EXPECT_LE(speeds[i], speeds[i - 1]);
}

TEST_F(TweenTest, FadeWorksThroughAnyAlphaGetterAndSetter) {
    struct Image {
        float alpha = 1.0f;
    } image;
    tw->fade({}, [&] { return image.alpha; }, [&](float a) { image.alpha = a; }, 0.0f, 1.0f).setEase(Ease::Linear);
    runSeconds(0.5);
    EXPECT_NEAR(image.alpha, 0.5f, 0.01f);
    runSeconds(0.5);
    EXPECT_FLOAT_EQ(image.alpha, 0.0f);
}

TEST_F(TweenTest, TextIsTypedCharacterByCharacter) {
    const std::string line = "Park the bus here!!!"; // 20 characters
    std::string shown;
    tw->text({}, line, 0.05f * 20, [&](const std::string& s) { shown = s; }).setEase(Ease::Linear);
    runSeconds(0.5);
    EXPECT_EQ(shown, line.substr(0, 10));
    runSeconds(0.5);
    EXPECT_EQ(shown, line);

    // Markup appears whole and costs no time; accented letters are never cut in half.
    std::string rich;
    // Five visible characters share one second, 12 frames apiece. The two accented letters take
    // two bytes each in UTF-8 and must arrive whole.
    tw->text({}, "<b>Gr\xC3\xBC\xC3\x9F</b>e", 1.0f, [&](const std::string& s) { rich = s; }).setEase(Ease::Linear);
    std::vector<std::string> seen;
    for (int f = 0; f < 60; ++f) {
        runFrames(1);
        if (seen.empty() || seen.back() != rich) seen.push_back(rich);
    }
    // The opening tag shows before the first letter is due, and the closing tag comes with the
    // letter it follows. The last letter appears on frame 60, as the tween ends.
    const std::vector<std::string> want = {"<b>", "<b>G", "<b>Gr", "<b>Gr\xC3\xBC", "<b>Gr\xC3\xBC\xC3\x9F</b>",
                                           "<b>Gr\xC3\xBC\xC3\x9F</b>e"};
    EXPECT_EQ(seen, want);
}

// Timing ------------------------------------------------------------------------------------------

TEST_F(TweenTest, EveryEaseStartsAtZeroEndsAtOneAndInMirrorsOut) {
    const Ease all[] = {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad,
                        Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic,
                        Ease::OutBack, Ease::OutBounce, Ease::OutElastic};
    for (Ease e : all) {
        EXPECT_NEAR(evaluateEase(e, 0.0f), 0.0f, 1e-6f) << static_cast<int>(e);
        EXPECT_NEAR(evaluateEase(e, 1.0f), 1.0f, 1e-6f) << static_cast<int>(e);
    }
    const std::pair<Ease, Ease> mirrored[] = {
        {Ease::InSine, Ease::OutSine}, {Ease::InQuad, Ease::OutQuad}, {Ease::InCubic, Ease::OutCubic}};
    // in(t) must equal 1 - out(1 - t); for the quadratic pair at 0.25 that is 0.0625 against 1 -
    // 0.9375. Steps of 0.125 are exact in binary, so the loop does reach 1.
    for (auto [in, out] : mirrored) {
        for (float t = 0.0f; t <= 1.0f; t += 0.125f)
            EXPECT_NEAR(evaluateEase(in, t), 1.0f - evaluateEase(out, 1.0f - t), 1e-5f);
    }
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic}) {
        EXPECT_NEAR(evaluateEase(e, 0.5f), 0.5f, 1e-6f);
        EXPECT_LT(evaluateEase(e, 0.25f), 0.25f); // slow start
        EXPECT_GT(evaluateEase(e, 0.75f), 0.75f); // slow end
    }
    float backPeak = 0.0f, elasticPeak = 0.0f, bounceMin = 1.0f;
    for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
        backPeak = std::max(backPeak, evaluateEase(Ease::OutBack, t));
        elasticPeak = std::max(elasticPeak, evaluateEase(Ease::OutElastic, t));
        // The first rise from 0 is low too and would satisfy the check below by itself, so the
        // minimum is taken from after it.
        if (t > 0.4f) bounceMin = std::min(bounceMin, evaluateEase(Ease::OutBounce, t));
        EXPECT_LE(evaluateEase(Ease::OutBounce, t), 1.0f + 1e-6f);
    }
    EXPECT_GT(backPeak, 1.05f);
    EXPECT_GT(elasticPeak, 1.1f);
    EXPECT_LT(bounceMin, 0.8f); // it falls back between bounces
}

TEST_F(TweenTest, DelaysLoopsAndEndlessYoyo) {
    // The tween yields values from 0 to 1, so a -1 still in place shows that the setter was not
    // called during the delay.
    float v = -1.0f;
    tw->value({}, 0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).setEase(Ease::Linear).setDelay(0.5f);
    runSeconds(0.4);
    EXPECT_FLOAT_EQ(v, -1.0f);
    runSeconds(0.6);
    EXPECT_NEAR(v, 0.5f, 0.02f);

    float restart = 0.0f;
    int done = 0;
    tw->value({}, 0.0f, 1.0f, 1.0f, [&](float x) { restart = x; })
        .setEase(Ease::Linear)
        .setLoops(3, LoopType::Restart)
        .onComplete([&] { ++done; });
    // Three passes of one second: 1.25 and 2.25 seconds in, the value is 0.25 again. The
    // completion callback waits for the end of the last pass.
    runSeconds(1.25);
    EXPECT_NEAR(restart, 0.25f, 0.02f);
    runSeconds(1.0);
    EXPECT_NEAR(restart, 0.25f, 0.02f);
    EXPECT_EQ(done, 0);
    runSeconds(1.0);
    EXPECT_FLOAT_EQ(restart, 1.0f);
    EXPECT_EQ(done, 1);

    SceneObject& pulse = object();
    Tween yoyo = tw->scale(pulse.transform(), 2.0f, 1.0f).setLoops(-1, LoopType::Yoyo).setEase(Ease::InOutQuad);
    runSeconds(1.0);
    expectVec(pulse.transform().localScale(), Vec3(2.0f));
    runSeconds(1.0);
    expectVec(pulse.transform().localScale(), Vec3(1.0f));
    // At 62.5 seconds the 63rd pass is half done. It runs forward like the first, and InOutQuad
    // gives a half at half time, hence 1.5.
    runSeconds(60.5);
    expectVec(pulse.transform().localScale(), Vec3(1.5f), 0.02f);
    EXPECT_TRUE(yoyo.isPlaying());
    // Killing an endless yoyo with completion leaves it at its end value.
    yoyo.kill(true);
    expectVec(pulse.transform().localScale(), Vec3(2.0f));
    EXPECT_FALSE(yoyo.isActive());
}

TEST_F(TweenTest, GameTimeTweensStandStillAtTimeScaleZeroRealTimeOnesDoNot) {
    float game = 0.0f, real = 0.0f;
    tw->value({}, 0.0f, 1.0f, 1.0f, [&](float x) { game = x; }).setEase(Ease::Linear);
    tw->value({}, 0.0f, 1.0f, 1.0f, [&](float x) { real = x; }).setEase(Ease::Linear).setUpdate(true);
    runSeconds(0.25);
    engine->time().setTimeScale(0.0f);
    // runSeconds counts real seconds whatever the time scale, so the real time tween goes from
    // 0.25 to 0.75 while the other stands still.
    runSeconds(0.5);
    EXPECT_NEAR(game, 0.25f, 0.02f);
    EXPECT_NEAR(real, 0.75f, 0.02f);
    engine->time().setTimeScale(0.5f);
    // At half speed one real second adds 0.5 of game time, 0.25 to 0.75. The real time tween ends
    // on the way and holds at 1.
    runSeconds(1.0);
    EXPECT_NEAR(game, 0.75f, 0.02f);
    EXPECT_FLOAT_EQ(real, 1.0f);
}

TEST_F(TweenTest, PauseRewindRestartAndHandlesThatOutliveTheirTween) {
    float v = 0.0f;
    Tween t = tw->value({}, 0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).setEase(Ease::Linear).setAutoKill(false);
    runSeconds(0.5);
    t.pause();
    runSeconds(1.0);
    EXPECT_NEAR(v, 0.5f, 0.02f);
    t.play();
    runSeconds(0.5);
    EXPECT_FLOAT_EQ(v, 1.0f);
    // Without auto-kill it waits at its end and can be played again from its start.
    EXPECT_TRUE(t.isActive());
    EXPECT_TRUE(t.isComplete());
    // rewind calls the setter at once, with no frame in between, and leaves the tween paused.
    // restart also goes back to the start but plays on from there.
    t.rewind();
    EXPECT_FLOAT_EQ(v, 0.0f);
    runSeconds(0.5);
    EXPECT_FLOAT_EQ(v, 0.0f);
    t.restart();
    runSeconds(0.5);
    EXPECT_NEAR(v, 0.5f, 0.02f);
    t.kill();
    EXPECT_FALSE(t.isActive());

    Tween stale = tw->value({}, 0.0f, 1.0f, 0.1f, [](float) {});
    runSeconds(0.5);
    EXPECT_FALSE(stale.isActive());
    // Calls on the handle of a finished tween must do nothing, even when chained. If restart
    // revived the tween or kill(true) completed it, this callback would fail the test.
    stale.setEase(Ease::OutBack).setLoops(3).onComplete([] { FAIL(); });
    stale.restart();
    stale.kill(true);
    runSeconds(0.5);
    EXPECT_EQ(tw->activeCount(), 0);
}

// Sequences ---------------------------------------------------------------------------------------

TEST_F(TweenTest, SequencesPlayStepsIntervalsAndCallbacksOnOneTimeline) {
    SceneObject& marker = object();
    std::vector<std::string> events;
    // Logs the game time in rounded tenths of a second, so a frame more or less does not change
    // the text: 2.98 and 3.02 both give 30.
    auto at = [&](const std::string& what) {
        events.push_back(what + "@" + std::to_string(std::lround(engine->time().time() * 10)));
    };

    Sequence s = tw->sequence();
    // The interval fills 0 to 2 and the shake 2 to 4. join starts the move along with the shake,
    // so it ends at 3, and the callback falls at 4, where the appended steps end. insert places
    // its tween at an absolute 0.5; it ends at 1 and adds no length.
    s.appendInterval(2.0f)
        .append(tw->shakeScale(marker.transform(), 2.0f, Vec3(1.0f), 10, 45.0f, true).onComplete([&] { at("shaken"); }))
        .join(tw->moveLocal(marker.transform(), {0, 1, 0}, 1.0f).onComplete([&] { at("raised"); }))
        .appendCallback([&] { at("callback"); })
        .insert(0.5f, tw->value({}, 0.0f, 1.0f, 0.5f, [](float) {}).onComplete([&] { at("inserted"); }));
    s.onComplete([&] { at("done"); });
    EXPECT_FLOAT_EQ(s.duration(), 4.0f);

    // Tweens handed to a sequence wait for their turn. A shake running by itself would have
    // changed the scale well before 1.9 seconds.
    runSeconds(1.9);
    EXPECT_EQ(marker.transform().localScale(), Vec3(1.0f));
    runSeconds(0.4);
    EXPECT_NE(marker.transform().localScale(), Vec3(1.0f));
    runSeconds(2.0);
    // Three events share the 4 second mark, and their order counts: the step's completion, the
    // callback appended after it, then the sequence's own completion.
    const std::vector<std::string> want = {"inserted@10", "raised@30", "shaken@40", "callback@40", "done@40"};
    EXPECT_EQ(events, want);
    expectVec(marker.transform().localScale(), Vec3(1.0f));
    expectVec(marker.transform().localPosition(), {0, 1, 0});
    EXPECT_FALSE(s.isActive());
}

TEST_F(TweenTest, LoopingSequenceRestartsFromWhereItsFirstStepBeganAndStopsWhereItIs) {
    // A lamp's pulse: up to 5 and down to 0, half a second each, again and again.
    float brightness = 2.0f;
    Sequence pulse = tw->sequence();
    // The setter keeps changing brightness, yet a new pass must begin from the 2 that was passed
    // in at creation.
    pulse.append(tw->value({}, brightness, 5.0f, 0.5f, [&](float b) { brightness = b; }).setEase(Ease::Linear))
        .append(tw->value({}, 5.0f, 0.0f, 0.5f, [&](float b) { brightness = b; }).setEase(Ease::Linear))
        .setLoops(-1, LoopType::Restart);
    std::vector<float> samples;
    runFrames(7);
    // Twelve samples 15 frames apart cover three passes of 60 frames. Frame 7 gives 2 + 3 * 7 / 30
    // = 2.7, frame 22 gives 4.2, frame 37 gives 5 - 5 * 7 / 30 = 3.83 and frame 52 gives 1.33.
    for (int i = 0; i < 12; ++i) {
        samples.push_back(brightness);
        runFrames(15);
    }
    // Sampled 7 frames into each quarter: the second pass starts from 2 again, not from 0.
    const std::vector<float> want = {2.7f, 4.2f, 3.83f, 1.33f, 2.7f, 4.2f, 3.83f, 1.33f, 2.7f, 4.2f, 3.83f, 1.33f};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(samples[i], want[i], 0.02f) << i;

    const float held = brightness;
    pulse.kill();
    runSeconds(1.0);
    EXPECT_FLOAT_EQ(brightness, held);
    EXPECT_FALSE(pulse.isActive());

    // Yoyo on a whole sequence plays it backwards on odd passes.
    float x = 0.0f;
    Sequence there = tw->sequence();
    // A pass lasts two seconds, and played backwards its pause comes first. At 3.5 seconds the
    // second pass is 1.5 in, which is 0.5 on the timeline, so x is 0.5.
    there.append(tw->value({}, 0.0f, 1.0f, 1.0f, [&](float v) { x = v; }).setEase(Ease::Linear))
        .appendInterval(1.0f)
        .setLoops(2, LoopType::Yoyo);
    runSeconds(1.0);
    EXPECT_FLOAT_EQ(x, 1.0f);
    runSeconds(2.5);
    EXPECT_NEAR(x, 0.5f, 0.02f);
    runSeconds(1.0);
    EXPECT_FLOAT_EQ(x, 0.0f);
}

// Targets -----------------------------------------------------------------------------------------

TEST_F(TweenTest, KillingEveryTweenOfATargetWithOrWithoutCompleting) {
    SceneObject& hand = object("hand");
    SceneObject& other = object("other");
    int completions = 0;
    tw->move(hand.transform(), {0, 0, 4}, 1.0f).onComplete([&] { ++completions; });
    tw->scale(hand.transform(), 0.75f, 1.0f).from().setLoops(-1, LoopType::Yoyo);
    Sequence seq = tw->sequence();
    seq.appendInterval(1.0f).append(tw->shakeScale(hand.transform(), 1.0f, Vec3(1.0f)));
    tw->move(other.transform(), {5, 0, 0}, 1.0f);
    runSeconds(0.5);

    // The three are the move, the endless scale and the sequence, which is still in its interval
    // but goes as a whole because its shake targets the hand. Completing puts the scale at the 1
    // it had before from().
    EXPECT_EQ(tw->killAll(hand.transform(), true), 3);
    expectVec(hand.transform().position(), {0, 0, 4});
    expectVec(hand.transform().localScale(), Vec3(1.0f));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(seq.isActive());
    EXPECT_EQ(tw->activeCount(), 1);

    tw->move(hand.transform(), {0, 0, 8}, 1.0f).onComplete([&] { ++completions; });
    runSeconds(0.5);
    const Vec3 mid = hand.transform().position();
    EXPECT_EQ(tw->killAll(hand.transform()), 1);
    runSeconds(1.0);
    expectVec(hand.transform().position(), mid);
    EXPECT_EQ(completions, 1);
    expectVec(other.transform().position(), {5, 0, 0});

    // Value tweens are killed by the object they were given as target.
    float alpha = 1.0f;
    tw->fade(other, [&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 1.0f);
    // The fade belongs to the scene object itself. The transform then has nothing left to kill, as
    // its own move has run out by now.
    EXPECT_EQ(tw->killAll(other, false), 1);
    EXPECT_EQ(tw->killAll(other.transform()), 0);
}

TEST_F(TweenTest, TweensOfADestroyedObjectStopQuietly) {
    SceneObject& car = object("car");
    SceneObject& lamp = object("lamp");
    int calls = 0;
    Tween move = tw->move(car.transform(), {0, 0, 10}, 1.0f).onComplete([&] { ++calls; }).onUpdate([&] { ++calls; });
    Sequence seq = tw->sequence();
    seq.append(tw->value(lamp, 0.0f, 1.0f, 1.0f, [&](float) { ++calls; })).appendCallback([&] { ++calls; });
    runSeconds(0.5);
    engine->destroy(car);
    engine->destroy(lamp);
    // One frame passes before the counter is cleared, so calls made up to and during the removal
    // do not count.
    runFrames(1);
    calls = 0;
    // The sequence outlives the lamp: its timeline runs on to the callback at 1 second, then it
    // ends too.
    runSeconds(1.0);
    EXPECT_FALSE(move.isActive());
    EXPECT_EQ(calls, 1); // only the sequence's own callback step, which has no target
    EXPECT_EQ(tw->activeCount(), 0);
}

} // namespace
} // namespace hh::test
