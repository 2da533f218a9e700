// A full-width adaptive banner at the bottom of the screen that shows itself, without the request
// latches, on a screen labelled as a banner example.
#pragma once

#include "platform/ads/ads_sdk.h"
#include "platform/core/component.h"

#include <memory>
#include <string>

namespace hh {

class AdaptiveBannerAd : public Component {
public:
    std::shared_ptr<BannerView> bannerView;
    /// The banner's ad unit: a configuration value set by the scene.
    std::string adUnitId;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    /// (Re)creates and loads the banner.
    void RequestBanner();

private:
    Ref<SceneObject> m_label;
};

} // namespace hh
