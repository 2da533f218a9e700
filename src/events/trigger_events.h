// Trigger volumes that scenes wire to callback lists: one that reacts to the player's vehicle, and a
// proximity volume that reports anything but the player (the parking camera rides one on the vehicle).
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace hh {

class Collider;

class OnPlayerTriggerEvent : public Component {
public:
    CallbackList onEnterTrigger;
    CallbackList onExitTrigger;
    /// Reports only while set.
    bool ShouldInvoke = false;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};

class OnTriggerEvent : public Component {
public:
    CallbackList onEnterTrigger;
    CallbackList onExitTrigger;
    /// Colliders the volume never pushes against (the vehicle that carries it).
    std::vector<Ref<Collider>> ignoreColliders;
    /// The volume's own trigger collider.
    Ref<Collider> thisCollider;

    void onEnable() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    int touching() const { return static_cast<int>(touchingColliders.size()); }

private:
    std::vector<Ref<Collider>> touchingColliders;
};

} // namespace hh
