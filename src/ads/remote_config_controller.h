// Fills the game's value assets from the remote configuration whenever new values arrive, then raises
// an event so listeners can read them again. One instance survives scene loads; the newest wins.
#pragma once

#include "events/game_event.h"
#include "events/value_assets.h"
#include "platform/core/component.h"

#include <functional>
#include <map>
#include <string>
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

    struct ValueRange {
        double min = 0.0;
        double max = 0.0;
    };
    /// The sensible values of some remote numbers, by key: a value outside its key's range is logged and
    /// ignored, as an unreadable one is.
    std::map<std::string, ValueRange, std::less<>> valueRanges;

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
