/*
 * Reacts to collisions and walkway triggers by driving two sibling components: the Animator, which
 * shows the move, and the WaypointFollower, whose speed must match it. Trigger tags choose an idle
 * move or switch running on and off. A hard enough vehicle hit leads to die(), which sets m_dead;
 * from then on both physics callbacks return early, and a coroutine removes the rig.
 */
#include "missions/civilian_controller.h"

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"

namespace hh {

CivilianController::CivilianController() {
    registerMethod("StartRunning", [this] { StartRunning(); });
    registerMethod("StopRunning", [this] { StopRunning(); });
}

void CivilianController::start() { civilianAnim = getComponent<Animator>(); }

void CivilianController::onCollisionEnter(const Collision& collision) {
    // A body can report further contacts after the fatal one; the flag keeps the removal from
    // being started twice.
    if (m_dead || !collision.gameObject) return;
    VehicleController* vehicle = collision.gameObject->getComponentInParent<VehicleController>();
    if (!vehicle) return;
    // The speed at the impact, from just before the step that brought them together: by the time the
    // contact is reported a heavy truck may already have been stopped by it.
    if (glm::length(collision.relativeVelocity) <= kHitSpeed) return;
    // The limit itself does not kill: 3.5 m/s is survived, 3.6 m/s is not.
    die();
}

void CivilianController::die() {
    m_dead = true;
    // The follower, the physics body and the collider are all stopped, so that nothing moves the
    // figure while it falls and vehicles no longer hit it.
    if (auto* walker = getComponent<WaypointFollower>()) walker->setEnabled(false);
    if (auto* body = getComponent<RigidBody>()) body->setKinematic(true);
    if (auto* collider = getComponent<Collider>()) collider->setEnabled(false);
    if (Animator* anim = civilianAnim.get()) anim->setTrigger("Die");
    startRoutine(removeRig());
}

Routine CivilianController::removeRig() {
    co_await waitForSecondsRealtime(3.0);
    // Destroys the highest of the two levels above the pedestrian that exists: the holder's
    // parent, else the holder, else the pedestrian itself, so a figure placed without a rig is
    // removed as well.
    Transform* holder = transform().parent();
    Transform* root = holder ? holder->parent() : nullptr;
    engine().destroy(root ? root->sceneObject() : holder ? holder->sceneObject() : sceneObject());
}

void CivilianController::onTriggerEnter(Collider& other) {
    if (m_dead) return;
    const std::string& tag = other.sceneObject().tag;
    // These three tags double as the names of the animator triggers, so the tag is passed on
    // unchanged.
    if (tag == "Yawn" || tag == "Stretch" || tag == "Call") PlayAnimation(tag);
    else if (tag == "Run") StartRunning();
    else if (tag == "StopRun") StopRunning();
}

void CivilianController::PlayAnimation(const std::string& animName) {
    if (Animator* anim = civilianAnim.get()) anim->setTrigger(animName);
}

void CivilianController::StartRunning() {
    // The animation and the follower's speed change together; changing one alone would make the
    // feet slide.
    if (Animator* anim = civilianAnim.get()) anim->setBool("Run", true);
    if (auto* walker = getComponent<WaypointFollower>()) walker->movementSpeed = kRunSpeed;
}

void CivilianController::StopRunning() {
    if (Animator* anim = civilianAnim.get()) anim->setBool("Run", false);
    if (auto* walker = getComponent<WaypointFollower>()) walker->movementSpeed = kWalkSpeed;
}

} // namespace hh
