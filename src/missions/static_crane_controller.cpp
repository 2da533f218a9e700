/*
 * Moves the crane's parts a step per frame for the control last pressed, but only between the
 * start and completion of the operation; the reset runs as its own routine beside that. Loads work
 * apart from the controller, through their triggers. The claw's tag is the state they share: a
 * load takes the tag away at pickup and returns it a second after being set down, which lets the
 * next load be taken.
 */
#include "missions/static_crane_controller.h"

#include "events/game_event.h"
#include "missions/line_renderer_arrow.h"
#include "platform/cameras/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"

namespace hh {

void staticCraneController::start() { placeHook(); }

void staticCraneController::Inititate() {
    if (isInitiated) return;
    isInitiated = true;
    if (toUseCamera) toUseCamera->priority = 100;
    if (toOpen) toOpen->setActive(true);
    if (CraneCanvas) CraneCanvas->setEnabled(true);
    for (const Ref<SceneObject>& o : toClose)
        if (o) o->setActive(false);
    if (onStartOperation) onStartOperation->Raise();
    if (rendererArrow && toPickup) rendererArrow->startDrawing(toPickup->transform());
}

void staticCraneController::CompleteTask() {
    // The event may be raised when no operation is running; then the camera, panel and closed
    // objects must stay as they are.
    if (!isInitiated) return;
    isInitiated = false;
    // A button still held at completion must not carry on moving the crane in a later operation.
    stopOperation();
    if (toUseCamera) toUseCamera->priority = 0;
    if (toOpen) toOpen->setActive(false);
    if (CraneCanvas) CraneCanvas->setEnabled(false);
    for (const Ref<SceneObject>& o : toClose)
        if (o) o->setActive(true);
    if (rendererArrow) rendererArrow->stopDrawing();
}

void staticCraneController::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    CompleteTask();
}

void staticCraneController::startOperation(int value) {
    playerNeedsSomething = true;
    pressedValue = value;
}

void staticCraneController::stopOperation() {
    playerNeedsSomething = false;
    pressedValue = Released;
}

void staticCraneController::update() {
    if (!isInitiated || !playerNeedsSomething) return;
    const float dt = engine().time().deltaTime();
    switch (pressedValue) {
    case TurnLeft:
    case TurnRight:
        if (rotationBody) {
            // At 20 degrees per second, a frame of 0.02 s turns the jib by 0.4 degrees.
            const float step = (pressedValue == TurnRight ? 1.0f : -1.0f) * rotationSpeed * dt;
            rotationBody->rotateLocal({0.0f, 0.0f, step});
        }
        break;
    case TrolleyOut:
    case TrolleyIn:
        if (slidingBody) {
            Vec3 p = slidingBody->localPosition();
            // The limit is tested before the step, so the last step can end slightly beyond it:
            // from 21.98, a step of 0.06 gives 22.04, and further frames add nothing.
            if (pressedValue == TrolleyOut && p.z < slidingBodyFarLimit) p.z += slidingSpeed * dt;
            else if (pressedValue == TrolleyIn && p.z > slidingBodyNearLimit) p.z -= slidingSpeed * dt;
            slidingBody->setLocalPosition(p);
        }
        break;
    case RopeUp:
    case RopeDown:
        if (rope) {
            Vec3 s = rope->localScale();
            if (pressedValue == RopeUp && s.y > ropeUpLimit) s.y -= ropeMovementSpeed * dt;
            else if (pressedValue == RopeDown && s.y < ropeDownLimit) s.y += ropeMovementSpeed * dt;
            rope->setLocalScale(s);
            placeHook();
        }
        break;
    default: break;
    }
}

void staticCraneController::placeHook() {
    if (!rope || !ropeEnd) return;
    Vec3 p = ropeEnd->localPosition();
    // A rope at local y 0 with scale 2 and a gap of 0.4 puts the hook at -2.4. Any code that
    // changes the rope's scale has to call this afterwards.
    p.y = rope->localPosition().y - rope->localScale().y - hookGap;
    ropeEnd->setLocalPosition(p);
}

void staticCraneController::resetCrane() {
    if (m_resetting) return; // one reset at a time: a second press while it runs changes nothing
    m_resetting = true;
    m_resetRoutine = startRoutine(resetCraneLoop());
}

Routine staticCraneController::resetCraneLoop() {
    bool trolleyDone = false;
    bool ropeDone = false;
    // Trolley and rope move side by side, each until its own limit; a part that is not set counts
    // as done.
    for (;;) {
        const float dt = engine().time().deltaTime();
        if (slidingBody && slidingBody->localPosition().z > slidingBodyNearLimit) {
            Vec3 p = slidingBody->localPosition();
            p.z -= slidingSpeed * dt;
            slidingBody->setLocalPosition(p);
        } else {
            trolleyDone = true;
        }
        if (rope && rope->localScale().y > ropeUpLimit) {
            Vec3 s = rope->localScale();
            s.y -= ropeMovementSpeed * dt;
            rope->setLocalScale(s);
            placeHook();
        } else {
            ropeDone = true;
        }
        // Waiting before the exit test spreads the movement over frames, one step in each.
        co_await nextFrame();
        if (trolleyDone && ropeDone) break;
    }
    co_await nextFrame();
    m_resetting = false;
}

CranePickable::CranePickable() { registerMethod("FreeClaw", [this] { freeClaw(); }); }

void CranePickable::onTriggerEnter(Collider& other) {
    SceneObject& o = other.sceneObject();
    // The one-time flag is not cleared after the drop, so a load already set down is not picked up
    // again.
    if (!oneTimePickup && o.compareTag(tagOfClaw)) {
        // A used claw has lost its tag, so it never takes a second load while it carries one.
        o.tag = "Untagged";
        m_claw = &o;
        oneTimePickup = true;
        m_carried = true;
        if (onPickup) onPickup->Raise();
        pickedUp.invoke();
        transform().setParent(&o.transform(), true);
        transform().setLocalPosition(Vec3(0.0f));
        return;
    }
    // The marker counts only while the load is carried; clearing the flag next keeps a second
    // contact from placing it twice.
    if (!m_carried || !o.compareTag(tagOfDestination)) return;
    m_carried = false;
    m_placed = true;
    if (onDrop) onDrop->Raise();
    o.setActive(false);
    // The load goes under the marker's parent, because the marker itself has just been switched
    // off and would hide a child with it.
    transform().setParent(o.transform().parent(), true);
    transform().setLocalEulerAngles(RotationPlacement);
    transform().setLocalPosition(OffsetPlacement);
    // The claw takes the next load once it has lifted clear of this one.
    invoke("FreeClaw", 1.0);
    placed.invoke();
}

void CranePickable::freeClaw() {
    // From here the claw passes the tag test in a load's trigger again.
    if (m_claw) m_claw->tag = tagOfClaw;
}

} // namespace hh
