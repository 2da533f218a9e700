/*
 * Equips a scene with its ad manager and supplies the house ads. buildAdsManager first gives the
 * ads service its cards, their painter and the reward, then creates the manager object and fills
 * in its events, switches and unit ids. Settings are read through configured(), so a remote value
 * wins over the fallback in the code. paintHouseAd is handed over as a callback and lays out a
 * card from the game's widgets when called. addBannerCamera stands apart and only keeps a camera
 * clear of the banner strip.
 */
#include "scenes/ads_setup.h"

#include "ads/ads_caller_manager.h"
#include "ads/banner_camera_adjustment.h"
#include "events/value_assets.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/cameras/camera.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "scenes/content.h"
#include "scenes/ui_kit.h"

#include <cstdio>
#include <sstream>

namespace hh {

namespace {

const Vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};

/// A configuration value: the remote configuration's, over the content's defaults.
std::string configured(Engine& e, const std::string& key, const std::string& fallback = "") {
    AnalyticsSdk* a = e.findSystem<AnalyticsSdk>();
    if (!a) return fallback;
    // The values come with the service's start; a run that begins in a level has not started it yet.
    if (!a->initialized()) a->initialize();
    return a->remoteValue(key, fallback);
}

// A missing id is logged and handed on as it is, so the rest of the manager is still built and the
// other units keep their ids.
std::string adUnit(Engine& e, const char* key) {
    std::string id = configured(e, key);
    if (id.empty()) e.log().errorf("remote-config.json: {} is missing: the ads of that unit never load", key);
    return id;
}

AdRequest standardRequest(Engine& e) {
    AdRequest::Builder b;
    // A comma-separated list: the loop cuts it at each comma and skips empty pieces, so "A,,B"
    // adds A and B.
    std::stringstream devices(configured(e, "AdTestDevices", "SIMULATOR,0123456789ABCDEF0123456789ABCDEF"));
    for (std::string d; std::getline(devices, d, ',');)
        if (!d.empty()) b.addTestDevice(d);
    b.addKeyword(configured(e, "AdKeyword", "game"));
    const std::string gender = configured(e, "AdGender", "male");
    b.setGender(gender == "female" ? AdGender::Female : gender == "male" ? AdGender::Male : AdGender::Unknown);
    const std::string birthday = configured(e, "AdBirthday", "1985-01-01");
    int y = 0, m = 0, d = 0;
    // All three numbers must be read, and month and day must be in range. "1990-13-05" gives three
    // numbers but fails on the month, and "1990" gives only one; both are logged and replaced by
    // the fixed date.
    if (std::sscanf(birthday.c_str(), "%d-%d-%d", &y, &m, &d) == 3 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
        b.setBirthday(y, m, d);
    } else {
        e.log().errorf("remote-config.json: AdBirthday '{}' is not a date (YYYY-MM-DD): 1985-01-01 is sent", birthday);
        b.setBirthday(1985, 1, 1);
    }
    b.tagForChildDirectedTreatment(configured(e, "AdChildDirected", "False") == "True");
    b.addExtra("color_bg", configured(e, "AdColorBg", "9B30FF"));
    return b.build();
}

// Returns four fixed cards with up to two vehicles between them, so four to six in all.
std::vector<HouseAd> houseAds(const GameContent& content) {
    // Bodies keep to two short lines: a label never shrinks to fit.
    std::vector<HouseAd> ads = {
        {"Career mode", "Drive your bus along the route,\ncheckpoint by checkpoint", "Play now", "play", {0.13f, 0.38f, 0.72f, 1}},
        {"Hard Parking", "Long vehicles, tight cones,\nno scratches allowed", "Try it", "star", {0.72f, 0.25f, 0.18f, 1}},
    };
    int vehicles = 0;
    for (const VehicleEntry& v : content.vehicles) {
        // Vehicles that cost nothing are skipped, as the card names a price to pay, and so are
        // names longer than 18, as the name becomes a headline and labels do not shrink. The loop
        // ends at the second vehicle that fits, in the garage's order.
        if (v.price <= 0 || v.name.size() > 18) continue;
        ads.push_back({v.name, "New in the garage:\n" + std::to_string(v.price) + " cash and it is yours", "See it", "garage",
                       {0.16f, 0.5f, 0.32f, 1}});
        if (++vehicles == 2) break;
    }
    ads.push_back({"Free Roam", "No timer, no cones:\nthe whole town is yours", "Drive", "engine", {0.42f, 0.26f, 0.62f, 1}});
    ads.push_back({"Like Heavy Haul?", "Rate the game: it helps us\nbuild the next levels", "Rate it", "star", {0.85f, 0.55f, 0.1f, 1}});
    return ads;
}

/// How a house ad looks in each format, made of the game's own widgets.
void paintHouseAd(Scene& s, SceneObject& area, const HouseAd& ad, AdFormat format) {
    // The picture is no raycast target, like the panels below, so a press is not caught by a part
    // of the ad's drawing.
    const auto icon = [&](const UiPlace& at) { uiPanel(s, area, "Picture", at, ui::kLightText, ad.sprite).raycastTarget = false; };
    const auto text = [&](const char* name, const std::string& t, int size, const UiPlace& at, const Vec4& c) -> Text& {
        return uiLabel(s, area, name, t, size, at, c);
    };
    switch (format) {
    case AdFormat::Banner: {
        // A strip of 720 x 112 units: the picture, the headline and the first line of the body.
        icon({ui::kLeft, ui::kLeft, {60, 0}, {80, 80}});
        text("Headline", ad.headline, 44, {ui::kLeft, ui::kLeft, {165, 20}, {400, 56}}, ui::kLightText).alignment = TextAnchor::MiddleLeft;
        // Without a line break find returns npos and substr takes the whole body. The trailing
        // comma or colon goes because the second line it leads to is not shown: "New in the
        // garage:" becomes "New in the garage".
        std::string firstLine = ad.body.substr(0, ad.body.find('\n'));
        while (!firstLine.empty() && (firstLine.back() == ',' || firstLine.back() == ':')) firstLine.pop_back();
        text("Body", firstLine, 27, {ui::kLeft, ui::kLeft, {165, -26}, {400, 40}}, {1, 1, 1, 0.88f}).alignment = TextAnchor::MiddleLeft;
        Image& cta = uiPanel(s, area, "Action", {ui::kRight, ui::kRight, {-16, 0}, {150, 72}}, kGold, "button");
        cta.raycastTarget = false;
        uiLabel(s, cta.sceneObject(), "Label", ad.action, 30, {ui::kCenter, ui::kCenter, {0, 0}, {150, 72}}, ui::kDarkText);
        break;
    }
    case AdFormat::Rectangle: {
        icon({ui::kTop, ui::kTop, {0, -60}, {190, 190}});
        text("Headline", ad.headline, 52, {ui::kCenter, ui::kCenter, {0, -20}, {640, 70}}, ui::kLightText);
        text("Body", ad.body, 28, {ui::kCenter, ui::kCenter, {0, -95}, {620, 80}}, {1, 1, 1, 0.85f});
        Image& cta = uiPanel(s, area, "Action", {ui::kBottom, ui::kBottom, {0, 36}, {320, 86}}, kGold, "button");
        cta.raycastTarget = false;
        uiLabel(s, cta.sceneObject(), "Label", ad.action, 38, {ui::kCenter, ui::kCenter, {0, 0}, {320, 86}}, ui::kDarkText);
        break;
    }
    case AdFormat::Interstitial:
    case AdFormat::Rewarded: {
        // The full-screen formats draw their own card in the ad's colour, and the rest is placed
        // inside that card, not straight in the area. The two smaller formats do not use ad.color
        // here.
        Image& card = uiPanel(s, area, "Card", {ui::kCenter, ui::kCenter, {0, 0}, {1500, 780}}, ad.color, "panel");
        card.raycastTarget = false;
        SceneObject& c = card.sceneObject();
        uiPanel(s, c, "Picture", {ui::kLeft, ui::kLeft, {110, 30}, {420, 420}}, ui::kLightText, ad.sprite).raycastTarget = false;
        Text& h = uiLabel(s, c, "Headline", ad.headline, 84, {ui::kLeft, ui::kLeft, {620, 170}, {840, 130}});
        h.alignment = TextAnchor::MiddleLeft;
        Text& b = uiLabel(s, c, "Body", ad.body, 46, {ui::kLeft, ui::kLeft, {620, 10}, {840, 150}}, {1, 1, 1, 0.88f});
        b.alignment = TextAnchor::MiddleLeft;
        Image& cta = uiPanel(s, c, "Action", {ui::kLeft, ui::kLeft, {620, -170}, {400, 120}}, kGold, "button");
        cta.raycastTarget = false;
        uiLabel(s, cta.sceneObject(), "Label", ad.action, 52, {ui::kCenter, ui::kCenter, {0, 0}, {400, 120}}, ui::kDarkText);
        uiLabel(s, c, "Maker", "HEAVY HAUL", 40, {ui::kBottomRight, ui::kBottomRight, {-40, 30}, {420, 60}}, {1, 1, 1, 0.6f});
        break;
    }
    }
}

} // namespace

// Works without an ads service too: the manager is still created and configured, and only the
// cards, the painter and the reward are left out.
AdsCallerManager& buildAdsManager(Scene& s, const GameContent& content) {
    Engine& e = s.engine();
    Assets& a = e.assets();
    if (MobileAds* ads = e.findSystem<MobileAds>()) {
        ads->setHouseAds(houseAds(content));
        ads->setHouseAdPainter(paintHouseAd);
        const IntValue* cash = a.find<IntValue>("RewardedAdMultiple");
        // The reward is the RewardedAdMultiple asset's value when that exists and is above zero,
        // else 2000: a value of 500 pays 500, a value of 0 pays 2000.
        ads->setReward({static_cast<double>(cash && cash->GetValue() > 0 ? cash->GetValue() : 2000), "Cash"});
    }
    auto& m = s.createObject("AdsManager").addComponent<AdsCallerManager>();
    m.onRewardComplete = &a.get<GameEvent>("onRewardComplete");
    // Banners go while a level-clear dialogue is up.
    m.listener.Event = &a.get<GameEvent>("onLevelClearEvent");
    m.UseBanner = true;
    m.UseMREC = true;
    m.useSmartBanner = false; // it would lie over the standard banner at the top
    m.AdUnitBannerLowEnd = adUnit(e, "AdUnitBannerLowEnd");
    m.AdUnitIntLowEnd = adUnit(e, "AdUnitIntLowEnd");
    m.AdUnitBannerID = adUnit(e, "AdUnitBannerID");
    m.AdUnitBannerMRECTID = adUnit(e, "AdUnitBannerMRECTID");
    m.AdUnitBannerSmartID = adUnit(e, "AdUnitBannerSmartID");
    m.AdUnitIntHighFloor = adUnit(e, "AdUnitIntHighFloor");
    m.AdUnitIntMedFloor = adUnit(e, "AdUnitIntMedFloor");
    m.AdUnitIntLowFloor = adUnit(e, "AdUnitIntLowFloor");
    m.AdUnitRewardedID = adUnit(e, "AdUnitRewardedID");
    m.standardRequest = standardRequest(e);
    return m;
}

// The view keeps its full width and loses the banner's share of the height. For a banner an eighth
// of the screen high, the height is 1 - 0.125 = 0.875, measured from the bottom edge at 0.
void addBannerCamera(Camera& camera) {
    auto& adjust = camera.sceneObject().addComponent<BannerCameraAdjustment>();
    adjust.thisCamera = &camera;
    // The standard banner's strip at the top of the screen is left to it.
    adjust.rect = {0.0f, 0.0f, 1.0f, 1.0f - AdSize::Banner().heightDp / AdSize::kScreenHeightDp};
}

} // namespace hh
