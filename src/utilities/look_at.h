// Objects that keep facing something: a prop turned toward a target, and billboards that turn about
// the vertical only, so that they face the camera without leaning back.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace hh {

class SimpleLookAt : public Component {
public:
    Ref<Transform> lookAtTarget;

    void onEnable() override { _transf = &transform(); }
    void start() override { _transf = &transform(); }
    /// After the other updates, so that a target moved this frame is faced where it ended up.
    void lateUpdate() override;

private:
    Transform* _transf = nullptr;
};

class LookAtCameraBehaviour : public Component {
public:
    Ref<SceneObject> cameraLookAt;

    void lateUpdate() override;
};

} // namespace hh
