// The one component that talks to the ads SDK. Gameplay and the menu only store request latches; this
// manager, alive for the whole run, polls them every frame in a fixed order, shows and hides banners,
// shows interstitials from a waterfall of price floors and rewarded videos, and stores "RewardWacthed"
// when a video pays. Devices that are low-end, offline, short of memory, or have ads turned off
// ("PServicesDB") get no ad objects at all.
#pragma once

#include "events/game_event.h"
#include "events/game_event_listener_mb.h"
#include "platform/ads/ads_sdk.h"

#include <memory>
#include <string>

namespace hh {

class AdsCallerManager : public GameEventListenerMB {
public:
    AdsCallerManager();
    ~AdsCallerManager() override;

    Ref<GameEvent> onRewardComplete;
    /// The standard banner is on screen (read by the banner camera).
    bool IsBannerActive = false;

    std::shared_ptr<BannerView> bannerView, mRECBannerView, smartBannerView, smartBannerLowEnd;
    std::shared_ptr<InterstitialAd> intHighFloor, intMedFloor, intLowFloor, intLowEnd;
    std::shared_ptr<RewardedAd> rewardBasedVideo;

    bool UseBanner = false, UseMREC = false, useSmartBanner = false;
    // Ad unit identifiers: configuration values, set by the scene from the remote configuration.
    std::string AdUnitBannerLowEnd, AdUnitIntLowEnd, AdUnitBannerID, AdUnitBannerMRECTID, AdUnitBannerSmartID,
        AdUnitIntHighFloor, AdUnitIntMedFloor, AdUnitIntLowFloor, AdUnitRewardedID;
    /// The standard request sent with every load (its targeting comes from the configuration too).
    AdRequest standardRequest;
    /// Memory floor in MB: no ad is created or served at or below it.
    int RammmSize = 512;

    /// The surviving manager; when none is known yet, the first found among the loaded objects, which
    /// then survives scene loads.
    static AdsCallerManager* Instance();

    // Device classes, read afresh at each use.
    static bool IsLowEnd();
    bool InternetRamCheck() const;
    static bool IsMedLowEnd();
    static bool CheckBannerProps();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    /// Hides every banner.
    void OnEventRaised() override;

    // The operations the latches lead to.
    void ShowInterstitial();
    void RequestInterstitial(const std::string& adUnitId);
    void ShowRewardedVideo();
    void RequestRewardedVideo();
    void ShowBanner();
    void HideBanner();
    void ShowMREC();
    void HideMREC();
    void ShowSmartBanner();
    void HideSmartBanner();
    void RequestBanner();
    void RequestMRECBanner();
    void RequestSmartBanner();
    void RequestBannerLowEnd();

    /// A rewarded request taken while its video was still loading: it plays when the load ends.
    bool rewardWaitingForLoad() const { return m_rewardPending; }

private:
    MobileAds* sdk() const;
    void InitializationComplete();
    /// Subscribes the log lines of a banner's notifications.
    void logBannerEvents(BannerView& banner);
    std::shared_ptr<BannerView> makeBanner(const std::string& id, AdSize size, AdPosition position);
    /// The request could not be shown: its requester hears of it.
    void rewardedFailed();
    void hideAllBanners();

    bool m_duplicate = false;
    bool m_rewardPending = false;
    bool m_initStarted = false, m_initDone = false;
};

} // namespace hh
