/*
 * Turns trigger contacts into callback-list calls, sorted by the Player tag. One class answers to
 * the player while ShouldInvoke is set; the other ignores the player and records whatever else is
 * inside, firing enter for each arrival but exit when the record runs empty.
 */
#include "events/trigger_events.h"

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

#include <algorithm>

namespace hh {

void OnPlayerTriggerEvent::onTriggerEnter(Collider& other) {
    if (ShouldInvoke && other.sceneObject().compareTag("Player")) onEnterTrigger.invoke();
}

void OnPlayerTriggerEvent::onTriggerExit(Collider& other) {
    if (ShouldInvoke && other.sceneObject().compareTag("Player")) onExitTrigger.invoke();
}

void OnTriggerEvent::onEnable() {
    PhysicsWorld* world = PhysicsWorld::find(engine());
    Collider* self = thisCollider.get();
    if (!world || !self) return;
    for (const Ref<Collider>& c : ignoreColliders) {
        if (Collider* other = c.get()) world->ignoreCollision(*self, *other);
    }
}

void OnTriggerEvent::onTriggerEnter(Collider& other) {
    if (other.sceneObject().compareTag("Player")) return;
    touchingColliders.emplace_back(other);
    onEnterTrigger.invoke();
}

void OnTriggerEvent::onTriggerExit(Collider& other) {
    if (other.sceneObject().compareTag("Player")) return;
    auto it = std::find_if(touchingColliders.begin(), touchingColliders.end(),
                           [&](const Ref<Collider>& r) { return r.get() == &other; });
    // A collider with no recorded enter must not fire an exit.
    if (it == touchingColliders.end()) return;
    touchingColliders.erase(it);
    // Colliders destroyed while inside leave the list too.
    std::erase_if(touchingColliders, [](const Ref<Collider>& r) { return !r; });
    // With two colliders inside, the first to go leaves one recorded and nothing fires; the second
    // empties the list.
    if (touchingColliders.empty()) onExitTrigger.invoke();
}

} // namespace hh
