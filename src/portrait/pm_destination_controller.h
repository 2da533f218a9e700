// PMDestinationController: the pad at the end of a portrait course; the player's vehicle reaching it
// stops there and completes the level.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace hh {

class DeviceVibrationController;
class PortraitParkingLevelsManager;

class PMDestinationController : public Component {
public:
    std::vector<Ref<SceneObject>> celebrationEffects;
    Ref<DeviceVibrationController> hapticFeedback;
    Ref<PortraitParkingLevelsManager> manager;

    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& collision) override;

private:
    void reached(SceneObject& by);
};

} // namespace hh
