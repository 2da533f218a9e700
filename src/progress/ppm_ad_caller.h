// Ad requests: gameplay and the menu write latches into the preference store, which the ad manager polls
// every frame, serves and clears. Also the completion flags by which a granted reward comes back, and
// the closed flags by which a video that paid nothing is reported.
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
    /// Set by the ad service when a video of this type is closed before it pays; the requester clears it.
    static void SetAdClosedCall(AdType adType, bool onOrNot);
    static bool GetAdClosedCall(AdType adType);
    /// Set by the ad service when no ad of this type can be shown for a request it took (none filled,
    /// none loaded, another on screen); the requester tells the player and clears it.
    static void SetAdFailedCall(AdType adType, bool onOrNot);
    static bool GetAdFailedCall(AdType adType);
    static void showHideRectBanner(bool on);
    static void showHideSimpleBanner(bool on);
    static void showHideSmarttBanner(bool on);

    /// The placement of the latest request other than CloseAd; MainMenu at every launch.
    static AdLocation lastAdLocation();
    static void setLastAdLocation(AdLocation l);
};

} // namespace hh
