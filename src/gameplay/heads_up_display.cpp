/*
 * Compares the canvas with the controller's state on every update and calls the setter only when
 * the two differ.
 */
#include "gameplay/heads_up_display.h"

#include "gameplay/game_controller_script.h"
#include "platform/ui/canvas.h"

namespace hh {

void HeadsUpDisplay::update() {
    GameControllerScript* gc = gameController.get();
    Canvas* c = hud.get();
    if (!gc || !c) return;
    const bool playing = gc->currentState == GameState::isGamePlay;
    if (c->enabled() != playing) c->setEnabled(playing);
}

} // namespace hh
