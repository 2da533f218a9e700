// On the player vehicle: turns its collisions into parking hits, at most one a second.
#pragma once

#include "platform/core/component.h"

namespace hh {

class GameControllerScript;
class ParkingLevelManager;

class hitDetect : public Component {
public:
    hitDetect();
    Ref<GameControllerScript> GamecontrollerScript;
    Ref<ParkingLevelManager> parkingLevelManager;
    bool dontDetect = false;

    void start() override { isAllowHit = true; }
    void onCollisionEnter(const Collision& collision) override;
    bool hitAllowed() const { return isAllowHit; }

private:
    void allowHit() { isAllowHit = true; }
    bool isAllowHit = true;
};

} // namespace hh
