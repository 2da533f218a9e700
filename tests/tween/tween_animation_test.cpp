// Tween animations set up on scene objects: played on start or by the scene's callbacks.
#include "fixtures/engine_fixture.h"
#include "platform/core/scene_object.h"
#include "platform/tween/tween_animation.h"
#include "platform/tween/tween_system.h"

namespace hh::test {
namespace {

// Checks that tween components drive an object's transform, or a value reached through callbacks,
// as engine time advances. The fixture registers the tween system before a test loads its scene,
// and tests keep a pointer to it to count running tweens. Each test configures components inside
// the scene builder, then steps time and samples the results, so the expected values depend on the
// running total of the steps.
class TweenAnimationTest : public EngineTest {
protected:
    TweenAnimationTest() { tw = &engine->addSystem<TweenSystem>(*engine); }
    TweenSystem* tw = nullptr;
};

TEST_F(TweenAnimationTest, AHeartWaitsUntilPlayedAndCanBeRewoundAndPlayedAgain) {
    int completions = 0;
    loadScene(0, [&](Scene& s) {
        auto& lost = s.createObject("heart").addComponent<TweenAnimation>();
        lost.animationType = TweenAnimationType::Scale;
        lost.endValue = Vec3(0.0f);
        lost.duration = 0.5f;
        lost.ease = Ease::Linear;
        lost.autoPlay = false;
        lost.onComplete.add([&] { ++completions; });
    });
    SceneObject& heart = *engine->findObject("heart");
    auto* anim = heart.getComponent<TweenAnimation>();
    runSeconds(1);
    EXPECT_EQ(heart.transform().localScale(), Vec3(1.0f));

    anim->play(); // the heart is lost
    runSeconds(0.25);
    // Linear from 1 to 0 over 0.5 s, so 0.25 s gives about 0.5; the tolerance absorbs frame
    // rounding.
    EXPECT_NEAR(heart.transform().localScale().x, 0.5f, 0.02f);
    runSeconds(0.5);
    EXPECT_FLOAT_EQ(heart.transform().localScale().x, 0.0f);
    EXPECT_EQ(completions, 1);

    anim->rewind();
    // No frame runs after the rewind, so the start scale must be restored by the call itself.
    EXPECT_FLOAT_EQ(heart.transform().localScale().x, 1.0f);
    anim->play();
    runSeconds(0.75);
    EXPECT_FLOAT_EQ(heart.transform().localScale().x, 0.0f);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenAnimationTest, AutoPlayingFromAnimationsAndFadesAndRemovingThem) {
    float alpha = 1.0f;
    loadScene(0, [&](Scene& s) {
        SceneObject& box = s.createObject("message");
        box.transform().setLocalPosition({0, 0, 0});
        auto& slide = box.addComponent<TweenAnimation>();
        slide.animationType = TweenAnimationType::LocalMove;
        slide.endValue = {-400, 0, 0};
        // The end value becomes the starting point: the box slides from -400 to its own position,
        // 0.
        slide.isFrom = true;
        slide.duration = 0.5f;
        auto& fade = box.addComponent<TweenAnimation>();
        fade.animationType = TweenAnimationType::Fade;
        fade.endValue = Vec3(0.0f);
        fade.getAlpha = [&] { return alpha; };
        fade.setAlpha = [&](float a) { alpha = a; };
        fade.ease = Ease::Linear;
        fade.duration = 2.0f;
        // Endless looping means this tween can leave the active count only by being removed.
        fade.loops = -1;
        fade.loopType = LoopType::Yoyo;
    });
    SceneObject& box = *engine->findObject("message");
    runFrames(1);
    EXPECT_LT(box.transform().localPosition().x, -300.0f);
    runSeconds(0.5);
    EXPECT_FLOAT_EQ(box.transform().localPosition().x, 0.0f);
    runSeconds(1.5);
    EXPECT_NEAR(alpha, 0.0f, 0.02f);
    runSeconds(1.0);
    // About 3 s in: the first 2 s took alpha from 1 to 0, and 1 s of the way back gives 0.5.
    EXPECT_NEAR(alpha, 0.5f, 0.02f);

    // A scene that strips its animations (low-end devices) stops them where they are.
    for (TweenAnimation* a : box.getComponents<TweenAnimation>()) engine->destroy(*a);
    // Lets the removal take effect before alpha is sampled as the held value.
    runFrames(1);
    const float held = alpha;
    runSeconds(1.0);
    EXPECT_FLOAT_EQ(alpha, held);
    EXPECT_EQ(tw->activeCount(), 0);
}

} // namespace
} // namespace hh::test
