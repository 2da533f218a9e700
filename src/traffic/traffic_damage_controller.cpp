/*
 * Counts hits against a health total and shows them on a bar and a timed image. start() fills the
 * health and begins a routine that finds the vehicle a second later, so vehicle() gives null until
 * then.
 */
#include "traffic/traffic_damage_controller.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>

namespace hh {

void TrafficDamageController::start() {
    startRoutine(enableDamage());
    currentHealth = maxHealth;
    if (Image* bar = healthBar.get()) bar->fillAmount = 1.0f;
    if (healthBarHolder) healthBarHolder->setActive(true);
}

Routine TrafficDamageController::enableDamage() {
    co_await waitForSecondsRealtime(1.0);
    bus = Ref<VehicleController>(engine().findObjectOfType<VehicleController>());
    if (VehicleController* v = bus.get()) v->useDamage = true;
}

void TrafficDamageController::TakeDamage() {
    ++m_hits;
    currentHealth -= 1.0f;
    // With a maximum of 4, the first hit leaves 3 / 4 = 0.75. The clamp keeps later hits from
    // going below an empty bar.
    if (Image* bar = healthBar.get()) bar->fillAmount = maxHealth > 0.0f ? std::max(0.0f, currentHealth / maxHealth) : 0.0f;
    startRoutine(flash());
    if (currentHealth <= 0.0f) onLevelFailed.invoke();
}

Routine TrafficDamageController::flash() {
    // Hits at 0 s and 1 s: the first flash wakes at 2 s, sees 2 instead of 1 and leaves the image
    // to the second.
    const int hit = m_hits;
    if (damageImage) damageImage->setActive(true);
    co_await waitForSecondsRealtime(2.0);
    // A later hit's flash runs on from that hit, and hides the image itself.
    if (damageImage && m_hits == hit) damageImage->setActive(false);
}

} // namespace hh
