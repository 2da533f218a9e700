// AITrafficSpline: a simpler spline traffic car without rays. It waits behind the car ahead and for
// the player by its trigger volume, and stands for 5 s when the player's vehicle hits it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/paths/path_follower.h"

#include <vector>

namespace hh {

class SceneObject;

class AITrafficSpline : public Component {
public:
    AITrafficSpline();

    Ref<PathFollower> follower;
    std::vector<Ref<SceneObject>> wheels;
    float amountOfVehMo = 100.0f;
    bool shouldMove = true;

    void StopMovement();
    void RestartMovement();
    void CloseObject();
    void OpenObject();

    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    float originalSpeed = 0.0f;
};

} // namespace hh
