// PortraitFollowCamera: the portrait game's view, high behind the player's vehicle and looking down
// on it, so that a tall screen shows the course ahead.
#pragma once

#include "platform/core/component.h"

namespace hh {

class PortraitFollowCamera : public Component {
public:
    float height = 40.0f;   // metres above the vehicle
    float behind = 4.0f;    // metres behind it
    float lookAhead = 10.0f; // the point looked at, ahead of the vehicle
    float followRate = 3.0f; // how quickly the view catches up (per second)

    void lateUpdate() override;

private:
    bool m_placed = false;
    float m_yaw = 0.0f;
};

} // namespace hh
