// A visible countdown: when it runs out the vehicle blows up and, 2.5 s later, the scene's reaction
// runs; a waypoint-driven vehicle reaching its volume runs the reaction at once and stops.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

namespace hh {

class Text;

class TimerController : public Component {
public:
    float timeRemaining = 60.0f;
    Ref<Text> text;
    Ref<SceneObject> timeLimitHolder;
    Ref<SceneObject> carRenderer;
    Ref<SceneObject> explosion;
    bool alreadyCompleted = false;
    CallbackList onTimeUp;

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;

private:
    Routine timeUp();
};

} // namespace hh
