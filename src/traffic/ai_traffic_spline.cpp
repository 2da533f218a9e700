/*
 * Drives the wheels and speed of a car that a PathFollower moves along its spline. Trigger
 * contacts set the follower's speed to zero, and leaving the trigger or the timed RestartMovement
 * puts back the speed that start() recorded.
 */
#include "traffic/ai_traffic_spline.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"

namespace hh {

// StopMovement schedules the restart by this name, so the two strings must match.
AITrafficSpline::AITrafficSpline() { registerMethod("RestartMovement", [this] { RestartMovement(); }); }

void AITrafficSpline::start() {
    if (follower) originalSpeed = follower->speed();
}

void AITrafficSpline::update() {
    if (!shouldMove || !follower) return;
    // Scaled by speed, so the wheels stand still with the car: at 100, a 0.02 s frame and speed 5
    // give 10.
    const float angle = amountOfVehMo * engine().time().deltaTime() * follower->speed();
    for (auto& w : wheels) {
        if (w) w->transform().rotateLocal({angle, 0.0f, 0.0f});
    }
}

void AITrafficSpline::onTriggerEnter(Collider& other) {
    if (!follower) return;
    const SceneObject& o = other.sceneObject();
    if (o.compareTag("Traffic")) {
        const AITrafficSpline* ahead = o.getComponent<AITrafficSpline>();
        // Only the car with the lower percent stops; if both did, neither would clear the other's
        // trigger.
        if (ahead && ahead->follower && ahead->follower->percent() > follower->percent()) follower->setSpeed(0.0f);
    }
    if (o.compareTag("Player")) follower->setSpeed(0.0f);
}

void AITrafficSpline::onTriggerExit(Collider& other) {
    if (!follower) return;
    const SceneObject& o = other.sceneObject();
    if (o.compareTag("Traffic") || o.compareTag("Player")) follower->setSpeed(originalSpeed);
}

void AITrafficSpline::StopMovement() {
    if (follower) follower->setSpeed(0.0f);
    invoke("RestartMovement", 5.0);
}

void AITrafficSpline::RestartMovement() {
    if (follower) follower->setSpeed(originalSpeed);
}

void AITrafficSpline::CloseObject() {
    shouldMove = false;
    if (follower) follower->setEnabled(false);
    sceneObject().setActive(false);
}

void AITrafficSpline::OpenObject() {
    shouldMove = true;
    if (follower) follower->setEnabled(true);
    sceneObject().setActive(true);
}

} // namespace hh
