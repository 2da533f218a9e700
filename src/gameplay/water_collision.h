// A water volume: a player vehicle that drives in is put back on its last checkpoint.
#pragma once

#include "platform/core/component.h"

namespace hh {

class GameControllerScript;

class waterCollision : public Component {
public:
    Ref<GameControllerScript> gameManagerScript;

    void start() override;
    void onTriggerEnter(Collider& other) override;
};

} // namespace hh
