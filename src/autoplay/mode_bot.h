// The bot of the menu's extra modes: drives the player's vehicle through the player's controls
// toward a goal the mode names each frame (the next gate, a point on the fleeing car's trail) at the
// speed the mode asks for.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <functional>
#include <optional>

namespace hh {

class VehicleInputPanel;

struct BotGoal {
    Vec3 point{0.0f};
    float speed = 8.0f; // m/s wanted now
};

class ModeBot : public Component {
public:
    Ref<VehicleInputPanel> controls;
    /// Where to drive now; nothing: stop and let go of the controls.
    std::function<std::optional<BotGoal>()> goal;

    void update() override;
    void onDisable() override;

    /// The steering (-1 left .. 1 right) that turns a vehicle at `position` facing `forward` toward
    /// `target`, full lock at `fullLockDegrees` off.
    static float steerToward(const Vec3& position, const Vec3& forward, const Vec3& target, float fullLockDegrees);
};

} // namespace hh
