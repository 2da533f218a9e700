/*
 * Counts down in update() and, at the end, swaps the vehicle for the explosion and starts a
 * routine that raises onTimeUp; the trigger raises the same list directly.
 */
#include "gameplay/timer_controller.h"

#include "platform/core/engine.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"

#include <cmath>
#include <fmt/format.h>

namespace hh {

void TimerController::start() {
    if (Text* t = text.get()) t->sceneObject().setActive(true);
    if (SceneObject* holder = timeLimitHolder.get()) holder->setActive(true);
}

void TimerController::update() {
    // The flag lets this branch run once, though timeRemaining keeps falling afterwards.
    if (timeRemaining <= 0.1f && !alreadyCompleted) {
        alreadyCompleted = true;
        if (SceneObject* car = carRenderer.get()) car->setActive(false);
        if (SceneObject* fx = explosion.get()) fx->setActive(true);
        startRoutine(timeUp());
        return;
    }
    timeRemaining -= engine().time().deltaTime();
    // For example, 75.5 s gives 1 minute and 15 seconds, shown as 01:15.
    const int minutes = static_cast<int>(std::floor(timeRemaining / 60.0f));
    const int seconds = static_cast<int>(std::floor(std::fmod(timeRemaining, 60.0f)));
    // Just below zero both floors give -1, so the last text stays.
    if (minutes < 0 && seconds < 0) return;
    if (alreadyCompleted) return; // the number stays where it stopped
    if (Text* t = text.get()) t->text = fmt::format("{:02}:{:02}", std::max(minutes, 0), std::max(seconds, 0));
}

Routine TimerController::timeUp() {
    // Real time lets the wait finish even at a time scale of zero.
    co_await waitForSecondsRealtime(2.5);
    onTimeUp.invoke();
}

void TimerController::onTriggerEnter(Collider& other) {
    WaypointFollower* mover = other.getComponentInParent<WaypointFollower>();
    if (!mover) return;
    onTimeUp.invoke();
    mover->setEnabled(false);
}

} // namespace hh
