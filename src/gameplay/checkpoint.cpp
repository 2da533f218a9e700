/*
 * Steps through a chain of checkpoints, one for each accepted touch. A CheckpointObject that meets
 * the player or a trailer finds the Checkpoint on its parent and calls ChangeCheckpoint, which
 * records the reset point, advances CPIndex and switches the visible object. The call doesn't say
 * which checkpoint was touched, so the order holds because the others are inactive.
 */
#include "gameplay/checkpoint.h"

#include "gameplay/destinations.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/level.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"

namespace hh {

void Checkpoint::start() {
    if (!isCurrentLevel || CPArray.empty()) return;
    for (size_t i = 1; i < CPArray.size(); ++i) {
        if (Transform* t = CPArray[i].get()) t->sceneObject().setActive(false);
    }
    targetCheckpoint = CPArray.front();
}

void Checkpoint::ChangeCheckpoint() {
    const int n = static_cast<int>(CPArray.size());
    if (CPIndex >= n) return; // the chain is done; a late touch changes nothing
    LevelManager* lm = levelController.get();
    GameControllerScript* gc = lm ? lm->gameController.get() : nullptr;
    if (gc) {
        // Taken before CPIndex moves, so a reset returns to the checkpoint just reached, not the
        // next.
        gc->lastCheckpoint = CPArray[static_cast<size_t>(CPIndex)];
        if (AudioClip* clip = cpSound.get()) gc->PlayOneShotSound(*clip);
    }
    if (CPIndex < n - 1) {
        ++CPIndex;
        targetCheckpoint = CPArray[static_cast<size_t>(CPIndex)];
        for (int i = 0; i < n; ++i) {
            if (Transform* t = CPArray[static_cast<size_t>(i)].get()) t->sceneObject().setActive(i == CPIndex);
        }
    } else {
        if (Transform* t = CPArray[static_cast<size_t>(CPIndex)].get()) t->sceneObject().setActive(false);
        // Moves the index past the end: with three checkpoints the third touch makes it 3, and a
        // fourth returns at the top.
        ++CPIndex;
        if (FinalDestination* f = lm ? lm->finalDestination.get() : nullptr) {
            f->sceneObject().setActive(true);
            targetCheckpoint = &f->transform();
        }
    }
}

void CheckpointObject::onTriggerEnter(Collider& other) {
    const SceneObject& o = other.sceneObject();
    if (!o.compareTag("Player") && !o.compareTag("Trailer")) return;
    Transform* parent = transform().parent();
    Checkpoint* chain = parent ? parent->sceneObject().getComponent<Checkpoint>() : nullptr;
    if (chain) chain->ChangeCheckpoint();
    if (useEvent) OnPlayerEnter.invoke();
}

} // namespace hh
