// Keeps its object at another object's world position every frame (the guidance arrow over the
// player's vehicle); the rotation is left alone.
#pragma once

#include "platform/core/component.h"

namespace hh {

class fixedPosition : public Component {
public:
    Ref<SceneObject> toFollowObject;
    void update() override;
};

} // namespace hh
