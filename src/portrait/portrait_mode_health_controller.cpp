/*
 * Counts the player's hits and turns them into lost hearts, effects and finally a failed level.
 * The count before a hit is also the index of the heart that hit takes.
 */
#include "portrait/portrait_mode_health_controller.h"

#include "platform/core/engine.h"
#include "platform/tween/tween_animation.h"
#include "portrait/portrait_parking_levels_manager.h"
#include "progress/settings_button_ppf.h"

#include <algorithm>

namespace hh {

void PortraitModeHealthController::RegisterDamage() {
    const int h = hits;
    // Once the hearts have run out, a hit is still counted but sets off nothing.
    if (h < static_cast<int>(hearts.size())) {
        if (DeviceVibrationController* haptic = hapticFeedback.get()) haptic->HapticOnCollission();
        if (SceneObject* heart = hearts[static_cast<size_t>(h)].get()) {
            for (TweenAnimation* a : heart->getComponents<TweenAnimation>()) a->restart();
        }
        if (SceneObject* fx = heartBreak.get()) {
            fx->setActive(false);
            fx->setActive(true);
        }
        // h is the count before this hit, so 2 means the third.
        if (h >= 2) {
            engine().log().info("GameOver");
            if (DeviceVibrationController* haptic = hapticFeedback.get()) haptic->HapticOnFailure();
            if (PortraitParkingLevelsManager* m = manager.get()) m->LevelFailed();
        }
    }
    hits = h + 1;
}

// Hits can exceed the hearts: 3 hearts and 4 hits give 0, not -1.
int PortraitModeHealthController::heartsLeft() const { return std::max(0, static_cast<int>(hearts.size()) - hits); }

} // namespace hh
