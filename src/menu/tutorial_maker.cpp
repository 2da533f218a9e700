/*
 * Points a tweened hand at a target and pops up a message box. GenerateAtPoint places the hand,
 * starts the tween chosen by currentTypeOfAnimation and schedules HideHand by the name registered
 * in the constructor; the raised event calls it sooner. The message box runs on its own tween, and
 * hiding the hand leaves it up.
 */
#include "menu/tutorial_maker.h"

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace hh {

namespace {
constexpr float kHandShowSeconds = 5.0f;
constexpr float kAnimationSeconds = 1.0f;
} // namespace

TutorialMaker::TutorialMaker() { registerMethod("HideHand", [this] { HideHand(); }); }

void TutorialMaker::GenerateAtPoint(const Transform& toShow) {
    Transform* hand = handTransform.get();
    if (!hand) return;
    // Old tweens stop before the hand is placed, or a leftover loop would go on writing its
    // position or scale.
    tweens().killAll(*hand, true);
    hand->sceneObject().setActive(true);
    auto* handRect = hand->sceneObject().getComponent<RectTransform>();
    const auto* targetRect = toShow.sceneObject().getComponent<RectTransform>();
    if (handRect && targetRect) {
        handRect->setCanvasPivot(targetRect->canvasPivot() + Vec2(offsetToPlace.x, offsetToPlace.y));
    } else {
        hand->setPosition(toShow.position() + offsetToPlace);
    }
    // Must follow the placement, because the moving kinds read the hand's local position as their
    // end point.
    animate(*hand);
    invoke("HideHand", kHandShowSeconds);
}

void TutorialMaker::animate(Transform& hand) {
    TweenSystem& t = tweens();
    Tween tw;
    switch (currentTypeOfAnimation) {
    case typeOfAnimation::Scale: tw = t.scale(hand, 0.75f, kAnimationSeconds).from(); break;
    case typeOfAnimation::MoveUp:
        // With MovementY at 20 the hand starts 20 below its place and rises to it, and the yoyo
        // loop then takes it back down.
        tw = t.moveLocal(hand, hand.localPosition() - Vec3(0.0f, MovementY, 0.0f), kAnimationSeconds).from();
        break;
    case typeOfAnimation::MoveDown:
        tw = t.moveLocal(hand, hand.localPosition() + Vec3(0.0f, MovementY, 0.0f), kAnimationSeconds).from();
        break;
    case typeOfAnimation::Shake: tw = t.shakeScale(hand, kAnimationSeconds, Vec3(1.0f), 1, 1.0f, true); break;
    }
    tw.setLoops(-1, LoopType::Yoyo).setEase(Ease::InOutQuad);
    animatedTween = tw;
}

void TutorialMaker::HideHand() {
    Transform* hand = handTransform.get();
    if (!hand) return;
    tweens().killAll(*hand, true);
    animatedTween.kill(true);
    hand->sceneObject().setActive(false);
}

void TutorialMaker::ChangeAnimatedType(int num) {
    // The enum runs from 0 to 3; another number leaves the current kind in force.
    if (num < 0 || num > 3) return;
    currentTypeOfAnimation = static_cast<typeOfAnimation>(num);
}

void TutorialMaker::SendTextMessage(const std::string& message) {
    if (Text* label = textMessageText.get()) label->text = message;
    SceneObject* box = textMessage.get();
    if (!box) return;
    box->setActive(true);
    // The box pops in: from a small scale to its own, replayed from the start for each message.
    if (!m_messageTween.isActive()) {
        // Without setAutoKill(false) the tween would be gone once finished, and there would be
        // nothing to rewind for the next message.
        m_messageTween = tweens().scale(box->transform(), 0.6f, 0.35f).from().setEase(Ease::OutBack).setAutoKill(false);
    }
    m_messageTween.rewind();
    m_messageTween.play();
}

void TutorialMaker::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    HideHand();
}

} // namespace hh
