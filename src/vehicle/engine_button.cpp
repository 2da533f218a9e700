/*
 * Lets the base listener handle the event first, then runs the callbacks unless this button was
 * pressed.
 */
#include "vehicle/engine_button.h"

namespace hh {

void EngineButton::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    if (!hasBeenPressed) toDoIfOtherButtonPressed.invoke();
}

} // namespace hh
