// The game with its house-ads SDK and the ad manager as the scenes build it, on a device of a chosen
// memory size.
#pragma once

#include "ads/ads_caller_manager.h"
#include "fixtures/game_fixture.h"
#include "platform/ads/ads_sdk.h"
#include "platform/device/device.h"
#include "scenes/ads_setup.h"

namespace hh::test {

class AdsTest : public GameTest {
protected:
    AdsTest() : sdk(addAdsSdk(*engine)) {}

    Device& device() { return engine->system<Device>(); }

    /// Loads a scene that holds only the ad manager, on a device with this much memory.
    AdsCallerManager& startManager(int memoryMb = 3072) {
        device().overrideSystemMemorySize(memoryMb);
        loadScene(20, [this](Scene& s) { buildAdsManager(s, content); });
        return *AdsCallerManager::Instance();
    }
    /// Runs until every load started at the SDK's start has ended.
    void runUntilLoaded() { runSeconds(MobileAds::kLoadSeconds + 0.2); }

    int latch(const char* key) { return prefs->getInt(key); }

    MobileAds& sdk;
};

} // namespace hh::test
