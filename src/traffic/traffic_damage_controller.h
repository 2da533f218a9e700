// TrafficDamageController: the player's vehicle takes a few hits in traffic; the last one fails the
// level. Shows a health bar and a short damage flash.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace hh {

class Image;
class SceneObject;
class VehicleController;

class TrafficDamageController : public Component {
public:
    Ref<SceneObject> healthBarHolder, damageImage;
    Ref<Image> healthBar;
    float maxHealth = 4.0f;
    float currentHealth = 0.0f;
    /// Invoked by each hit that leaves no health; the gameplay controller's failure ends play once.
    CallbackList onLevelFailed;

    void start() override;
    void TakeDamage();
    VehicleController* vehicle() const { return bus.get(); }
    int hitsTaken() const { return m_hits; }

private:
    Routine enableDamage();
    Routine flash();
    Ref<VehicleController> bus;
    int m_hits = 0;
};

} // namespace hh
