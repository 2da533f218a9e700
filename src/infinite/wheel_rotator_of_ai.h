// WheelRotatorOfAI: turns a waypoint traffic car's four wheels with its mover's speed; they stand
// still while the mover is paused or held.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace hh {

class Transform;
class WaypointPathMover;

class WheelRotatorOfAI : public Component {
public:
    Ref<Transform> wheelFLTrans, wheelFRTrans, wheelBLTrans, wheelBRTrans;
    bool stopTheWheels = false;

    void awake() override;
    void update() override;

private:
    WaypointPathMover* m_spRef = nullptr;
};

} // namespace hh
