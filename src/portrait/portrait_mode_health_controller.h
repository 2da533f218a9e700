// PortraitModeHealthController: the player's three hearts in the portrait game; sits on the player
// vehicle, and its presence in a collider's parents is what marks that collider as the player.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace hh {

class DeviceVibrationController;
class PortraitParkingLevelsManager;

class PortraitModeHealthController : public Component {
public:
    /// Heart icons, first lost first; each one's tween animations play when it is lost.
    std::vector<Ref<SceneObject>> hearts;
    /// Shown and replayed on every hit.
    Ref<SceneObject> heartBreak;
    Ref<DeviceVibrationController> hapticFeedback;
    Ref<PortraitParkingLevelsManager> manager;
    int hits = 0;

    /// One hit: the next heart is lost, and losing the third fails the level.
    void RegisterDamage();
    /// Hearts not yet lost.
    int heartsLeft() const;
};

} // namespace hh
