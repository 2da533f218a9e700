/*
 * Writes the label each time the component is enabled, so an amount stored in the meantime shows
 * at the next appearance.
 */
#include "menu/reward_cash_text.h"

#include "platform/core/scene_object.h"
#include "platform/ui/text.h"
#include "progress/prefs_manager.h"

#include <string>

namespace hh {

namespace {
constexpr int kDefaultReward = 2000;
}

void RewardCashText::onEnable() {
    if (Text* t = getComponent<Text>())
        t->text = "+ " + std::to_string(PrefsManager::store().getInt("RewardedAdMultiple", kDefaultReward));
}

} // namespace hh
