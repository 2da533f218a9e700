// Shows the heads-up display only while the level is being played: under a dialogue or the loading
// screen its buttons neither show nor take touches or keys.
#pragma once

#include "platform/core/component.h"

namespace hh {

class Canvas;
class GameControllerScript;

class HeadsUpDisplay : public Component {
public:
    Ref<GameControllerScript> gameController;
    Ref<Canvas> hud;

    void update() override;
};

} // namespace hh
