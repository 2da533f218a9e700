/*
 * A single coroutine, started once the start callbacks have run, times the whole scene; each flag
 * is set before its callbacks, so they already read it as true.
 */
#include "missions/cargo_plane_controller.h"

namespace hh {

void CargoPlaneController::start() {
    toDoOnStart.invoke();
    startRoutine(cutScene());
}

Routine CargoPlaneController::cutScene() {
    co_await waitForSecondsRealtime(kLandingAt);
    m_landed = true;
    toDoOnLanding.invoke();
    co_await waitForSecondsRealtime(kEndAfterLanding);
    m_over = true;
    toDoOnCutSceneEnd.invoke();
}

} // namespace hh
