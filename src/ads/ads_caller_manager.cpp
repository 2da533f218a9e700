#include "ads/ads_caller_manager.h"

#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "progress/optimizations_anr.h"
#include "progress/ppm_ad_caller.h"
#include "progress/prefs_manager.h"

#include <fmt/format.h>

namespace hh {

namespace {

// The surviving manager lives as long as the run, like a static of the app.
struct ManagerInstance {
    Ref<AdsCallerManager> instance;
};
Ref<AdsCallerManager>& instanceRef() { return Engine::current().runState<ManagerInstance>().instance; }

PreferenceStore& store() { return PrefsManager::store(); }

/// Reads a latch; true when it holds 1, and then clears it.
bool takeLatch(const char* key) {
    if (store().getInt(key) != 1) return false;
    store().setInt(key, 0);
    return true;
}

bool adsOff() { return store().getInt("PServicesDB") != 0; }

const Device* device() { return Engine::current().findSystem<Device>(); }
bool reachable() {
    const Device* d = device();
    return d && d->isReachable();
}
int memoryMb() {
    const Device* d = device();
    return d ? d->systemMemorySize() : 0;
}

void log(std::string_view line) { Engine::current().log().info(line); }

template <class Ad>
void logFullScreenEvents(Ad& ad) {
    ad.OnAdLoaded += [] { log("HandleInterstitialLoaded event received"); };
    ad.OnAdFailedToLoad += [](const std::string& m) { log("HandleInterstitialFailedToLoad event received with message: " + m); };
    ad.OnAdOpening += [] { log("HandleInterstitialOpened event received"); };
    ad.OnAdClosed += [] { log("HandleInterstitialClosed event received"); };
    ad.OnAdLeavingApplication += [] { log("HandleInterstitialLeftApplication event received"); };
}

} // namespace

AdsCallerManager::AdsCallerManager() = default;
AdsCallerManager::~AdsCallerManager() = default;

MobileAds* AdsCallerManager::sdk() const { return engine().findSystem<MobileAds>(); }

// Every manager registers itself when it wakes (the first one kept), so there is nothing to search
// for: a run without a manager asks this every frame (the banner camera) and gets null at once.
AdsCallerManager* AdsCallerManager::Instance() { return instanceRef().get(); }

bool AdsCallerManager::IsLowEnd() { return OptimizationsANR::IsLowEnd(); }

bool AdsCallerManager::InternetRamCheck() const { return !adsOff() && reachable() && memoryMb() > RammmSize; }

bool AdsCallerManager::IsMedLowEnd() {
    const int mb = memoryMb();
    return !adsOff() && reachable() && mb > 512 && mb < 1750;
}

bool AdsCallerManager::CheckBannerProps() {
    const Device* d = device();
    return d && d->screenWidth() >= 1280 && d->screenHeight() >= 720 && !adsOff();
}

void AdsCallerManager::awake() {
    Ref<AdsCallerManager>& ref = instanceRef();
    if (ref && ref.get() != this) {
        // The menu scene loaded again brings a second manager: the first keeps its loaded ads.
        m_duplicate = true;
        engine().destroy(sceneObject());
        return;
    }
    ref = this;
    engine().scenes().dontDestroyOnLoad(sceneObject());
    if (!IsLowEnd()) store().setInt("RewardWacthed", 0);
}

void AdsCallerManager::start() {
    MobileAds* ads = sdk();
    if (m_duplicate || !ads || IsLowEnd() || !reachable()) return;
    // The completion comes on the SDK's thread; the game's work waits for the main thread.
    Ref<AdsCallerManager> self(this);
    m_initStarted = true;
    ads->initialize([ads, self] {
        ads->runOnMainThread([self] {
            if (AdsCallerManager* m = self.get()) m->InitializationComplete();
        });
    });
}

void AdsCallerManager::InitializationComplete() {
    m_initDone = true;
    if (memoryMb() <= RammmSize) return;
    if (IsMedLowEnd()) {
        if (UseBanner) RequestBannerLowEnd();
        RequestInterstitial(AdUnitIntLowEnd);
    } else {
        if (UseBanner) RequestBanner();
        if (UseMREC) RequestMRECBanner();
        if (useSmartBanner) RequestSmartBanner();
        RequestInterstitial(AdUnitIntHighFloor);
        RequestInterstitial(AdUnitIntMedFloor);
        RequestInterstitial(AdUnitIntLowFloor);
    }
    RequestRewardedVideo();
}

void AdsCallerManager::update() {
    if (m_duplicate || !sdk()) return;
    // Latches wait, untouched, while ads cannot be served; they are served once polling resumes.
    if (IsLowEnd() || !InternetRamCheck()) return;
    if (takeLatch("PauseAdCallDB") || takeLatch("LvlCompleteAdCallDB") || takeLatch("LvlFailedAdCallDB")) ShowInterstitial();
    // The device class is only looked at when a latch asks for it.
    const auto midRange = [] { return IsMedLowEnd(); };
    if (takeLatch("MRECAdCallDBShow") && !midRange()) ShowMREC();
    if (takeLatch("MRECAdCallDBHide") && !midRange() && UseMREC && mRECBannerView) HideMREC();
    if (takeLatch("SmartBannerAdCallDBShow") && !midRange()) ShowSmartBanner();
    if (takeLatch("SmartBannerAdCallDBHide") && !midRange() && smartBannerView) HideSmartBanner();
    if (takeLatch("BannerAdCallDBShow")) ShowBanner();
    if (takeLatch("BannerAdCallDBHide") && !midRange() && bannerView) HideBanner();
    if (takeLatch("BannerAdRegenerate")) {
        if (midRange()) RequestBannerLowEnd();
        else RequestBanner();
    }
    if (takeLatch("RewardAdCallDB")) ShowRewardedVideo();
}

void AdsCallerManager::onDestroy() {
    if (m_duplicate) return;
    // An ad on screen stays until it is closed; its notifications then find no manager.
    for (auto* b : {&bannerView, &mRECBannerView, &smartBannerView, &smartBannerLowEnd})
        if (*b) (*b)->destroy();
}

// Banners.

std::shared_ptr<BannerView> AdsCallerManager::makeBanner(const std::string& id, AdSize size, AdPosition position) {
    auto banner = sdk()->createBanner(id, size, position);
    // A loaded view would show itself; here every banner shows only through the checks of its Show
    // (a screen too small, or ads turned off, never shows one).
    banner->hide();
    logBannerEvents(*banner);
    return banner;
}

void AdsCallerManager::logBannerEvents(BannerView& banner) {
    banner.OnAdFailedToLoad += [](const std::string& m) { log("HandleFailedToReceiveAd event received with message: " + m); };
    banner.OnAdOpening += [] { log("HandleAdOpened event received"); };
    banner.OnAdClosed += [] { log("HandleAdClosed event received"); };
    banner.OnAdLeavingApplication += [] { log("HandleAdLeftApplication event received"); };
}

void AdsCallerManager::RequestBanner() {
    if (!UseBanner || !InternetRamCheck() || !sdk()) return;
    if (bannerView) bannerView->destroy();
    bannerView = makeBanner(AdUnitBannerID, AdSize::Banner(), AdPosition::Top);
    Ref<AdsCallerManager> self(this);
    bannerView->OnAdLoaded += [self] {
        if (AdsCallerManager* m = self.get()) m->ShowBanner();
    };
    bannerView->loadAd(standardRequest);
}

void AdsCallerManager::RequestBannerLowEnd() {
    if (!InternetRamCheck() || !sdk()) return;
    if (smartBannerLowEnd) smartBannerLowEnd->destroy();
    smartBannerLowEnd = makeBanner(AdUnitBannerLowEnd, AdSize::Banner(), AdPosition::Top);
    Ref<AdsCallerManager> self(this);
    smartBannerLowEnd->OnAdLoaded += [self] {
        AdsCallerManager* m = self.get();
        if (m && CheckBannerProps() && m->smartBannerLowEnd) m->smartBannerLowEnd->show();
    };
    smartBannerLowEnd->loadAd(standardRequest);
}

void AdsCallerManager::RequestMRECBanner() {
    if (!UseMREC || !InternetRamCheck() || !sdk()) return;
    if (mRECBannerView) mRECBannerView->destroy();
    mRECBannerView = makeBanner(AdUnitBannerMRECTID, AdSize::MediumRectangle(), AdPosition::BottomLeft);
    mRECBannerView->OnAdLoaded += [] {
        // Loaded rectangles go away at the next poll until someone asks for one.
        log("HandleAdLoaded event received ---> MRECAdCallDBHide");
        store().setInt("MRECAdCallDBHide", 1);
    };
    mRECBannerView->loadAd(standardRequest);
}

void AdsCallerManager::RequestSmartBanner() {
    if (!useSmartBanner || !InternetRamCheck() || !sdk()) return;
    if (smartBannerView) smartBannerView->destroy();
    smartBannerView = makeBanner(AdUnitBannerSmartID, AdSize::SmartBanner(), AdPosition::Top);
    smartBannerView->loadAd(standardRequest);
}

void AdsCallerManager::ShowBanner() {
    if (!CheckBannerProps() || !bannerView) return;
    bannerView->show();
    IsBannerActive = true;
}

void AdsCallerManager::HideBanner() {
    if (!bannerView) return;
    bannerView->hide();
    IsBannerActive = false;
}

void AdsCallerManager::ShowMREC() {
    if (CheckBannerProps() && UseMREC && mRECBannerView) mRECBannerView->show();
}

void AdsCallerManager::HideMREC() {
    if (mRECBannerView) mRECBannerView->hide();
}

void AdsCallerManager::ShowSmartBanner() {
    if (CheckBannerProps() && smartBannerView) smartBannerView->show();
}

void AdsCallerManager::HideSmartBanner() {
    if (smartBannerView) smartBannerView->hide();
}

void AdsCallerManager::hideAllBanners() {
    if (bannerView) HideBanner();
    if (UseMREC && mRECBannerView) mRECBannerView->hide();
    if (smartBannerView) smartBannerView->hide();
    if (smartBannerLowEnd) smartBannerLowEnd->hide();
}

void AdsCallerManager::OnEventRaised() {
    hideAllBanners();
    GameEventListenerMB::OnEventRaised();
}

// Interstitials.

void AdsCallerManager::ShowInterstitial() {
    if (IsMedLowEnd()) {
        if (intLowEnd && !intLowEnd->isLoaded()) return;
        if (intLowEnd) intLowEnd->show();
        RequestInterstitial(AdUnitIntLowEnd);
        return;
    }
    if (!intHighFloor) {
        RequestInterstitial(AdUnitIntHighFloor);
        RequestInterstitial(AdUnitIntMedFloor);
        RequestInterstitial(AdUnitIntLowFloor);
    } else if (intHighFloor->isLoaded()) {
        intHighFloor->show();
        RequestInterstitial(AdUnitIntHighFloor);
    } else if (intMedFloor && intMedFloor->isLoaded()) {
        intMedFloor->show();
        RequestInterstitial(AdUnitIntHighFloor);
        RequestInterstitial(AdUnitIntMedFloor);
    } else if (intLowFloor && intLowFloor->isLoaded()) {
        intLowFloor->show();
        RequestInterstitial(AdUnitIntHighFloor);
        RequestInterstitial(AdUnitIntMedFloor);
        RequestInterstitial(AdUnitIntLowFloor);
    }
}

void AdsCallerManager::RequestInterstitial(const std::string& adUnitId) {
    MobileAds* ads = sdk();
    if (!ads) return;
    std::shared_ptr<InterstitialAd>* slot = nullptr;
    if (adUnitId == AdUnitIntHighFloor) slot = &intHighFloor;
    else if (adUnitId == AdUnitIntMedFloor) slot = &intMedFloor;
    else if (adUnitId == AdUnitIntLowFloor) slot = &intLowFloor;
    else if (adUnitId == AdUnitIntLowEnd) slot = &intLowEnd;
    if (slot && *slot) (*slot)->destroy();
    auto ad = ads->createInterstitial(adUnitId);
    logFullScreenEvents(*ad);
    ad->loadAd(standardRequest);
    if (slot) *slot = std::move(ad);
}

// The rewarded video.

void AdsCallerManager::RequestRewardedVideo() {
    MobileAds* ads = sdk();
    if (!ads) return;
    auto video = ads->createRewarded(AdUnitRewardedID);
    Ref<AdsCallerManager> self(this);
    std::weak_ptr<RewardedAd> weak = video;
    video->OnAdLoaded += [self, weak] {
        log("HandleRewardedAdLoaded event received");
        AdsCallerManager* m = self.get();
        auto v = weak.lock();
        // A request taken while this video loaded plays it now.
        if (m && v && m->m_rewardPending && m->rewardBasedVideo == v) {
            m->m_rewardPending = false;
            m->ShowRewardedVideo();
        }
    };
    video->OnAdFailedToLoad += [self, weak](const std::string& message) {
        log("HandleRewardedAdFailedToLoad event received with message: " + message);
        AdsCallerManager* m = self.get();
        if (m && m->m_rewardPending && m->rewardBasedVideo == weak.lock()) {
            m->m_rewardPending = false;
            m->rewardedFailed();
        }
    };
    video->OnAdOpening += [] { log("HandleRewardedAdOpening event received"); };
    video->OnAdFailedToShow += [self](const std::string& message) {
        log("HandleRewardedAdFailedToShow event received with message: " + message);
        if (AdsCallerManager* m = self.get()) m->rewardedFailed();
    };
    video->OnUserEarnedReward += [self](const AdReward& reward) {
        log(fmt::format("HandleRewardBasedVideoRewarded event received for {} {}", reward.amount, reward.type));
        store().setInt("RewardWacthed", 1);
        AdsCallerManager* m = self.get();
        if (m && m->onRewardComplete) m->onRewardComplete->Raise();
    };
    video->OnAdClosed += [weak] {
        log("HandleRewardedAdClosed event received");
        // Closed before the end: nothing is paid, and the requester hears that it is over.
        if (auto v = weak.lock(); v && !v->rewardEarned()) PPMAdCaller::SetAdClosedCall(AdType::Reward, true);
    };
    video->loadAd(standardRequest);
    rewardBasedVideo = std::move(video);
}

void AdsCallerManager::ShowRewardedVideo() {
    // A video still loading (or the SDK still starting) is waited for rather than thrown away: it plays
    // when it is ready, or the requester hears that none can be shown.
    if ((rewardBasedVideo && rewardBasedVideo->isLoading()) || (!rewardBasedVideo && m_initStarted && !m_initDone)) {
        m_rewardPending = true;
        return;
    }
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) rewardBasedVideo->show();
    else rewardedFailed();
    RequestRewardedVideo();
}

void AdsCallerManager::rewardedFailed() { PPMAdCaller::SetAdFailedCall(AdType::Reward, true); }

} // namespace hh
