// Ad requests: gameplay and the menu write latches into the preference store, which the ad manager polls
// every frame, serves and clears. Also the completion flags by which a granted reward comes back.
#pragma once

#include "progress/game_types.h"

namespace hh {

class PPMAdCaller {
public:
    static constexpr const char* ADLOCATIONKEY = "AdLocation";

    static void SetAdCall(AdType adType, AdLocation adLocation, bool onOrNot);
    static bool GetAdCall(AdType adType);
    static void SetAdCompleteCall(AdType adType, bool onOrNot);
    static bool GetAdCompleteCall(AdType adType);
    static void showHideRectBanner(bool on);
    static void showHideSimpleBanner(bool on);
    static void showHideSmarttBanner(bool on);

    /// The placement of the latest request other than CloseAd; MainMenu at every launch.
    static AdLocation lastAdLocation();
    static void setLastAdLocation(AdLocation l);
};

} // namespace hh
