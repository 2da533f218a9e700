/*
 * Requests a bottom banner as wide as the screen when the component starts and logs its
 * notifications. A separate canvas label follows the component's enabled state: built on the first
 * enable, then only shown or hidden. Disabling leaves the banner alone; destruction takes down
 * both.
 */
#include "ads/adaptive_banner_ad.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <fmt/format.h>

namespace hh {

namespace {
void log(std::string_view line) { engine().log().info(line); }
} // namespace

void AdaptiveBannerAd::start() { RequestBanner(); }

void AdaptiveBannerAd::RequestBanner() {
    MobileAds* ads = engine().findSystem<MobileAds>();
    if (!ads) return;
    // Replacing the pointer alone would not call destroy on the earlier view, so a repeated
    // request does it first.
    if (bannerView) bannerView->destroy();
    const Vec2 screen = ads->screenPixels();
    // Pixels become density-independent units: at 3 pixels per unit, a 1080-pixel width asks for
    // 360.
    const AdSize size = AdSize::anchoredAdaptive(screen.x / AdSize::pixelsPerDp(screen.y));
    bannerView = ads->createBanner(adUnitId, size, AdPosition::Bottom);
    // The handler is stored in the banner itself, so a shared pointer captured there would keep
    // the banner alive in a cycle.
    std::weak_ptr<BannerView> weak = bannerView;
    bannerView->OnAdLoaded += [weak] {
        log("HandleAdLoaded event received");
        if (auto b = weak.lock()) log(fmt::format("Ad Height: {}, width: {}", b->heightInPixels(), b->widthInPixels()));
    };
    bannerView->OnAdFailedToLoad += [](const std::string& m) { log("HandleFailedToReceiveAd event received with message: " + m); };
    bannerView->OnAdOpening += [] { log("HandleAdOpened event received"); };
    bannerView->OnAdClosed += [] { log("HandleAdClosed event received"); };
    bannerView->OnAdLeavingApplication += [] { log("HandleAdLeftApplication event received"); };
    bannerView->loadAd(AdRequest::Builder().addTestDevice("SIMULATOR").addTestDevice("0123456789ABCDEF0123456789ABCDEF").build());
}

void AdaptiveBannerAd::onEnable() {
    // The screen's label, in the rectangle from 15 % across and 25 % down, 70 % wide and 30 % high.
    if (m_label) {
        m_label->setActive(true);
        return;
    }
    Scene& scene = sceneObject().scene();
    SceneObject& root = scene.createObject("AdaptiveBannerLabel");
    root.addComponent<Canvas>().scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    SceneObject& o = scene.createObject("Label", &root);
    auto& r = o.addComponent<RectTransform>();
    // Anchors count from the bottom: a top edge at 0.75 is 25 % down, and 0.75 - 0.45 gives the 30
    // % height.
    r.anchorMin = {0.15f, 0.45f};
    r.anchorMax = {0.85f, 0.75f};
    r.sizeDelta = {0.0f, 0.0f};
    auto& t = o.addComponent<Text>();
    t.text = "Adaptive Banner Example";
    t.fontSize = 60;
    t.raycastTarget = false;
    m_label = &root;
}

void AdaptiveBannerAd::onDisable() {
    if (SceneObject* l = m_label.get()) l->setActive(false);
}

void AdaptiveBannerAd::onDestroy() {
    if (SceneObject* l = m_label.get()) engine().destroy(*l);
    if (bannerView) bannerView->destroy();
}

} // namespace hh
