// Fills the game's value assets from the remote configuration whenever new values arrive, then raises
// an event so listeners can read them again. One instance survives scene loads; the newest wins.
#pragma once

#include "events/game_event.h"
#include "events/value_assets.h"
#include "platform/core/component.h"

#include <vector>

namespace hh {

class RemoteConfigController : public Component {
public:
    /// Configuration key names; PriceMultiple and RewardedAdMultiple are also preference keys.
    enum class Keys { Ads_InGame, PriceMultiple, LevelClearRewardMultiple, RewardedAdMultiple, TestAds, Ads_AD, Ads_UN };

    std::vector<Ref<IntValue>> intValuesRC;
    std::vector<Ref<FloatValue>> floatValuesRC;
    std::vector<Ref<BoolValue>> boolValuesRC;
    std::vector<Ref<StringValue>> stringValuesRC;
    Ref<GameEvent> onRemoteConfigDownload;

    /// The surviving instance, or null.
    static RemoteConfigController* Instance();

    void awake() override;
    void start() override;
    void onDestroy() override;

    /// Reads every asset's remote value and raises onRemoteConfigDownload.
    void RefreshValues();

private:
    int m_subscription = 0;
};

} // namespace hh
