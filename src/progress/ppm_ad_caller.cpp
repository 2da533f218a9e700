/*
 * Turns requests for ads and banners into values in the preference store and keeps the flags that
 * report how a request ended. SetAdCall sets the latch for the format, then records the placement
 * and a flag for the type. The completed, closed and failed flags are separate keys built from a
 * prefix and the type's name, so setting one leaves the others alone.
 */
#include "progress/ppm_ad_caller.h"

#include "platform/prefs/preference_store.h"
#include "progress/prefs_manager.h"

namespace hh {

namespace {
// Lives as long as the run, like a static of the app: it starts again at MainMenu on every launch.
struct AdCallerState {
    AdLocation lastAdLocation = AdLocation::MainMenu;
};
AdCallerState& state() { return engine().runState<AdCallerState>(); }
// Only ever sets the latch to 1; nothing in this class puts it back.
void latch(const char* key) { PrefsManager::store().setInt(key, 1); }
} // namespace

AdLocation PPMAdCaller::lastAdLocation() { return state().lastAdLocation; }
void PPMAdCaller::setLastAdLocation(AdLocation l) { state().lastAdLocation = l; }

void PPMAdCaller::SetAdCall(AdType adType, AdLocation adLocation, bool onOrNot) {
    switch (adType) {
    case AdType::MREC: latch(onOrNot ? "MRECAdCallDBShow" : "MRECAdCallDBHide"); break;
    case AdType::Reward: latch("RewardAdCallDB"); break;
    case AdType::Interstitial:
        // Each of these four placements has its own latch. Any other placement sets none, but its
        // location and flag are still stored below.
        switch (adLocation) {
        case AdLocation::MainMenu: latch("LoadAdCallDB"); break;
        case AdLocation::LevelPause: latch("PauseAdCallDB"); break;
        case AdLocation::LevelFail: latch("LvlFailedAdCallDB"); break;
        case AdLocation::LevelClear: latch("LvlCompleteAdCallDB"); break;
        default: break;
        }
        break;
    }
    // A Reward request from MenuTestDrive followed by one from CloseAd leaves lastAdLocation at
    // MenuTestDrive, while the stored string becomes CloseAd.
    if (adLocation != AdLocation::CloseAd) state().lastAdLocation = adLocation;
    PrefsManager::store().setString(ADLOCATIONKEY, std::string(toString(adLocation)));
    PrefsManager::SetBool("AdCall_" + std::string(toString(adType)), onOrNot);
}

// The key holds the type but not the placement, so two requests of the same type share one flag
// and the later one wins.
bool PPMAdCaller::GetAdCall(AdType adType) { return PrefsManager::GetBool("AdCall_" + std::string(toString(adType))); }

void PPMAdCaller::SetAdCompleteCall(AdType adType, bool onOrNot) {
    PrefsManager::SetBool("AdCompleteCall_" + std::string(toString(adType)), onOrNot);
}

bool PPMAdCaller::GetAdCompleteCall(AdType adType) {
    return PrefsManager::GetBool("AdCompleteCall_" + std::string(toString(adType)));
}

void PPMAdCaller::SetAdClosedCall(AdType adType, bool onOrNot) {
    PrefsManager::SetBool("AdClosedCall_" + std::string(toString(adType)), onOrNot);
}

bool PPMAdCaller::GetAdClosedCall(AdType adType) {
    return PrefsManager::GetBool("AdClosedCall_" + std::string(toString(adType)));
}

void PPMAdCaller::SetAdFailedCall(AdType adType, bool onOrNot) {
    PrefsManager::SetBool("AdFailedCall_" + std::string(toString(adType)), onOrNot);
}

bool PPMAdCaller::GetAdFailedCall(AdType adType) {
    return PrefsManager::GetBool("AdFailedCall_" + std::string(toString(adType)));
}

// Showing and hiding have separate latches: a hide is a request of its own, not the removal of a
// show. These are the same two keys SetAdCall uses for MREC.
void PPMAdCaller::showHideRectBanner(bool on) { latch(on ? "MRECAdCallDBShow" : "MRECAdCallDBHide"); }
void PPMAdCaller::showHideSimpleBanner(bool on) { latch(on ? "BannerAdCallDBShow" : "BannerAdCallDBHide"); }
void PPMAdCaller::showHideSmarttBanner(bool on) { latch(on ? "SmartBannerAdCallDBShow" : "SmartBannerAdCallDBHide"); }

} // namespace hh
