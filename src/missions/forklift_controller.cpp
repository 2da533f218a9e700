#include "missions/forklift_controller.h"

#include "missions/line_renderer_arrow.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace hh {

ForkliftController::ForkliftController() { registerMethod("FixTag", [this] { FixTag(); }); }

void ForkliftController::Inititate() {
    CS_Controller::Inititate();
    if (toPickup && rendererArrow) rendererArrow->startDrawing(toPickup->transform());
}

void ForkliftController::ChangeTarget(Transform& target) {
    toPickup = &target.sceneObject();
    if (rendererArrow) rendererArrow->ChangeTarget(target);
}

void ForkliftController::ObjectPicked(Transform& load) {
    CS_Controller::ObjectPicked(load);
    if (!forks) return;
    load.setParent(forks.get(), false);
    load.setLocalPosition(Vec3(0.0f));
    load.setLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void ForkliftController::ObjectDropped(Transform& load) {
    CS_Controller::ObjectDropped(load);
    // The forks take a load again a moment later, once they are clear of the one just set down.
    invoke("FixTag", 1.0);
}

void ForkliftController::FixTag() {
    if (forks) forks->sceneObject().tag = kForksTag;
}

void ForkliftController::startOperation(int value) {
    playerNeedsSomething = true;
    buttonPressedValue = value;
}

void ForkliftController::stopOperation() { playerNeedsSomething = false; }

void ForkliftController::update() {
    if (!isInitiated || !playerNeedsSomething || !forks) return;
    // A step a frame, but no frame of a paused game moves them.
    if (engine().time().deltaTime() <= 0.0f) return;
    Vec3 p = forks->localPosition();
    if (buttonPressedValue == 0) {
        if (p.y < forkUpperLimit) {
            p.y += operationSpeed; // a fixed step per frame, as the lift's hydraulics are geared
            forks->setLocalPosition(p);
        } else if (isLoaded && !onceUp) {
            onceUp = true;
            onLoadedReachTop.invoke();
        }
    } else if (buttonPressedValue == 1) {
        if (p.y > forkLowerLimit) {
            p.y -= operationSpeed;
            forks->setLocalPosition(p);
        } else if (isLoaded && !onceDown) {
            onceDown = true;
            onLoadedReachBottom.invoke();
        }
    }
}

ForkliftPickup::ForkliftPickup() {
    tagOfClaw = ForkliftController::kForksTag;
    tagOfDestination = "forkLiftDestination";
}

void ForkliftPickup::onTriggerEnter(Collider& other) {
    SceneObject& o = other.sceneObject();
    if (o.compareTag(tagOfClaw) && !oneTimePickup) {
        ForkliftController* lift = o.getComponentInParent<ForkliftController>();
        if (!lift || lift->isLoaded) return;
        // The claw gives up its tag: no second load can be taken while this one is carried.
        o.tag = "Untagged";
        controller = o.getComponentInParent<CS_Controller>();
        oneTimePickup = true;
        m_carried = true;
        PickedUp();
        transform().setParent(&o.transform(), true);
        lift->ObjectPicked(transform());
        transform().setLocalEulerAngles(rotationPickup);
        transform().setLocalPosition(offsetPickup);
        lift->isLoaded = true;
        return;
    }
    if (!m_carried || !o.compareTag(tagOfDestination)) return;
    auto* lift = dynamic_cast<ForkliftController*>(controller.get());
    if (!lift || !lift->isLoaded) return; // a load that touches a marker while its machine is not loaded stays put
    m_carried = false;
    Dropped();
    transform().setParent(&o.transform(), true);
    lift->ObjectDropped(transform());
    transform().setLocalEulerAngles(rotationDrop);
    transform().setLocalPosition(offsetDrop);
    // The marker takes one load: it disappears and answers no other.
    o.tag = "Untagged";
    if (auto* mesh = o.getComponent<MeshRenderer>()) mesh->setEnabled(false);
    lift->isLoaded = false;
}

} // namespace hh
