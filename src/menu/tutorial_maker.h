// The tutorial's pointing hand: placed over the control a new player should press next, pulsing or
// bobbing there for 5 s; its event (the control was used) hides it at once. A message box goes with it.
#pragma once

#include "events/game_event_listener_mb.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/tween.h"

#include <string>

namespace hh {

class Text;

class TutorialMaker : public GameEventListenerMB {
public:
    enum class typeOfAnimation { Scale = 0, MoveUp = 1, MoveDown = 2, Shake = 3 };

    TutorialMaker();

    typeOfAnimation currentTypeOfAnimation = typeOfAnimation::Scale;
    Ref<Transform> handTransform;
    Vec3 offsetToPlace{0.0f};
    float MovementY = 0.0f;
    Tween animatedTween;
    Ref<SceneObject> textMessage;
    Ref<Text> textMessageText;

    /// Puts the hand over `toShow` (a widget's pivot when both are widgets, else its world position).
    void GenerateAtPoint(const Transform& toShow);
    void ChangeAnimatedType(int num);
    void SendTextMessage(const std::string& message);
    void VNMessage(const std::string& message) { SendTextMessage(message); }
    void HideHand();

    void OnEventRaised() override;

private:
    void animate(Transform& hand);
    /// The message box's own animation, rewound and replayed with every message.
    Tween m_messageTween;
};

} // namespace hh
