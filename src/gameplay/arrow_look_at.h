// The guidance arrow: turns toward its target (the next checkpoint, then the destination).
#pragma once

#include "platform/core/component.h"

namespace hh {

class ArrowLookAt : public Component {
public:
    Ref<Transform> Target;
    bool smooth = true;
    float damping = 6.0f;

    void start() override;
    void update() override;
    void ChangeTarget(Transform& target) { Target = &target; }

private:
    int furthestDist = 50; // squared metres: closer than about 7 m the arrow stops turning
};

} // namespace hh
