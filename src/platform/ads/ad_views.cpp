// The widgets an ad is drawn with: a banner's strip, a full-screen ad's backdrop, close button and
// countdown, around the house ad the game paints into them.
#include "platform/ads/ads_sdk.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace hh {

namespace {

// Shared by the badge and the countdown's progress bar, so a change here recolours both.
const Vec4 kBadgeColor{0.98f, 0.8f, 0.2f, 1.0f};
const Vec4 kDarkInk{0.08f, 0.08f, 0.1f, 1.0f};
/// Canvas units per dp at which a banner's house ad is laid out: a standard banner is 720 x 112.5.
constexpr float kCreativeUnitsPerDp = 2.25f;

// Places the rectangle before returning the object, so that callers can add the widget itself in
// the same expression.
SceneObject& child(Scene& s, SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    SceneObject& o = s.createObject(name, &parent);
    o.addComponent<RectTransform>().place(anchor, pivot, pos, size);
    return o;
}

// The anchor doubles as the pivot, so a label anchored in a corner lies inwards from it. It takes
// no raycasts, so a touch goes to the widget beneath, such as the Close button under its label.
Text& label(Scene& s, SceneObject& parent, const std::string& name, const std::string& text, int fontSize, Vec2 anchor,
            Vec2 pos, Vec2 size, const Vec4& color) {
    auto& t = child(s, parent, name, anchor, anchor, pos, size).addComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

/// The small "Ad" mark every ad carries.
void badge(Scene& s, SceneObject& parent, float height) {
    // Every measure follows from the height: at 40 the mark is 52 wide, sits 6 in from the top
    // left corner and has a font size of 24.
    SceneObject& b = child(s, parent, "AdBadge", {0, 1}, {0, 1}, {height * 0.15f, -height * 0.15f}, {height * 1.3f, height});
    auto& img = b.addComponent<Image>();
    img.color = kBadgeColor;
    img.sprite = "panel";
    img.raycastTarget = false;
    label(s, b, "Text", "Ad", static_cast<int>(height * 0.6f), {0.5f, 0.5f}, {0, 0}, {height * 1.3f, height}, kDarkInk);
}

SceneObject& canvasRoot(Scene& s, const std::string& name, int sortOrder) {
    SceneObject& root = s.createObject(name);
    auto& c = root.addComponent<Canvas>();
    c.sortOrder = sortOrder;
    return root;
}

// Here y runs from 0 at the bottom to 1 at the top. Center leaves the switch and takes the last
// return.
Vec2 anchorOf(AdPosition p) {
    switch (p) {
    case AdPosition::Top: return {0.5f, 1.0f};
    case AdPosition::Bottom: return {0.5f, 0.0f};
    case AdPosition::TopLeft: return {0.0f, 1.0f};
    case AdPosition::TopRight: return {1.0f, 1.0f};
    case AdPosition::BottomLeft: return {0.0f, 0.0f};
    case AdPosition::BottomRight: return {1.0f, 0.0f};
    case AdPosition::Center: break;
    }
    return {0.5f, 0.5f};
}

const char* bannerName(AdSize::Kind k) {
    switch (k) {
    case AdSize::Kind::Banner: return "AdBanner";
    case AdSize::Kind::MediumRectangle: return "AdRectangle";
    case AdSize::Kind::SmartBanner: return "AdSmartBanner";
    case AdSize::Kind::AnchoredAdaptive: return "AdAdaptiveBanner";
    }
    return "AdBanner";
}

} // namespace

// Called from BannerView::loaded(), after the house ad has been chosen, since its colour and
// content are read here once and not followed later.
SceneObject& MobileAds::buildBannerView(const BannerView& banner) {
    Scene& s = m_engine.scenes().persistentScene();
    SceneObject& root = canvasRoot(s, bannerName(banner.size().kind), kBannerSortOrder);
    const Canvas& canvas = *root.getComponent<Canvas>();
    // The banner gives its size in pixels and widgets take canvas units, hence the division by the
    // canvas scale.
    const float unitsPerPixel = 1.0f / canvas.scale();
    const Vec2 size{banner.widthInPixels() * unitsPerPixel, banner.heightInPixels() * unitsPerPixel};
    const Vec2 anchor = anchorOf(banner.position());
    SceneObject& frame = child(s, root, "Frame", anchor, anchor, {0, 0}, size);
    auto& back = frame.addComponent<Image>();
    back.color = banner.houseAd().color;
    const AdFormat format = banner.size().kind == AdSize::Kind::MediumRectangle ? AdFormat::Rectangle : AdFormat::Banner;
    // The house ad is laid out at one size per dp and scaled to the banner, whatever the screen.
    const float k = size.y / (banner.size().heightDp * kCreativeUnitsPerDp);
    // The creative is always heightDp * 2.25 units high. A 320 x 50 banner that comes out 480 x 75
    // units gets k = 75 / 112.5 = 2/3, so the area is 720 x 112.5 and its local scale brings it
    // back to 480 x 75. Size and scale must change together, or the creative no longer fits the
    // frame.
    SceneObject& area = s.createObject("Creative", &frame);
    area.addComponent<RectTransform>().place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size / k);
    area.transform().setLocalScale({k, k, 1.0f});
    if (m_painter) m_painter(s, area, banner.houseAd(), format);
    else label(s, area, "Headline", banner.houseAd().headline, static_cast<int>(size.y * 0.4f), {0.5f, 0.5f}, {0, 0}, size, {1, 1, 1, 1});
    // Hung on the frame and not on the scaled creative, so its height is in plain canvas units:
    // 22.5 on a strip 75 high, and never above 40.
    badge(s, frame, std::min(40.0f, size.y * 0.3f));
    // Left inactive because only BannerView::refreshView() decides whether the banner is seen;
    // loaded() calls it right after this returns.
    root.setActive(false);
    return root;
}

// Builds the widgets once and hands back references to those that tick() and close() need later.
// For an interstitial, countdown and progress stay empty.
FullScreenView MobileAds::buildFullScreenView(const FullScreenAd& ad) {
    Scene& s = m_engine.scenes().persistentScene();
    const bool rewarded = ad.format() == AdFormat::Rewarded;
    SceneObject& root = canvasRoot(s, rewarded ? "AdRewarded" : "AdInterstitial", kFullScreenSortOrder);
    FullScreenView view;
    view.root = &root;

    // The backdrop catches every touch, so nothing under the ad can be pressed.
    SceneObject& backdrop = s.createObject("Backdrop", &root);
    backdrop.addComponent<RectTransform>().stretch();
    backdrop.addComponent<Image>().color = Vec4{0.03f, 0.04f, 0.06f, 1.0f};

    SceneObject& area = s.createObject("Creative", &root);
    area.addComponent<RectTransform>().stretch(rewarded ? 40.0f : 0.0f);
    // Taking 120 off the height and moving the centre down by 60 lowers the top edge by 120 and
    // leaves the bottom edge where it was, given a centred pivot. The bar below reaches 22 + 96 =
    // 118 down from the top, so a taller bar needs both numbers changed.
    if (rewarded) area.getComponent<RectTransform>()->sizeDelta.y -= 120.0f; // room for the countdown
    if (rewarded) area.getComponent<RectTransform>()->anchoredPosition.y = -60.0f;
    if (m_painter) m_painter(s, area, ad.houseAd(), ad.format());
    else label(s, area, "Headline", ad.houseAd().headline, 90, {0.5f, 0.5f}, {0, 0}, {1600, 200}, {1, 1, 1, 1});
    badge(s, root, 56.0f);

    if (rewarded) {
        SceneObject& bar = child(s, root, "CountdownBar", {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -22}, {1040, 96});
        auto& barBack = bar.addComponent<Image>();
        barBack.color = Vec4{0.1f, 0.12f, 0.16f, 0.92f};
        barBack.sprite = "panel";
        SceneObject& fill = child(s, bar, "Progress", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 10}, {980, 12});
        auto& progress = fill.addComponent<Image>();
        progress.color = kBadgeColor;
        progress.type = Image::Type::Filled;
        // Starts empty; RewardedAd::tick() raises it to 1 as the watch time runs out.
        progress.fillAmount = 0.0f;
        progress.raycastTarget = false;
        view.progress = &progress;
        // The text can start empty because MobileAds::present() calls tick(0.0) as soon as the
        // view is handed over, which writes the first countdown.
        view.countdown = &label(s, bar, "Countdown", "", 44, {0.5f, 0.5f}, {0, 6}, {1000, 70}, {1, 1, 1, 1});
    }

    SceneObject& close = child(s, root, "Close", {1, 1}, {1, 1}, {-24, -22}, {230, 96});
    auto& closeBack = close.addComponent<Image>();
    closeBack.color = Vec4{0.92f, 0.92f, 0.94f, 1.0f};
    closeBack.sprite = "button";
    label(s, close, "Label", "Close", 44, {0.5f, 0.5f}, {0, 0}, {230, 96}, kDarkInk);
    // The button keeps only a weak reference, so the widget does not prolong the ad's life. The
    // lock holds the ad for the length of the call, and the cast is needed because the builder
    // sees the ad as const while close() changes it.
    std::weak_ptr<const FullScreenAd> weak = ad.weak_from_this();
    close.addComponent<Button>().onClick.add([weak] {
        if (auto a = std::const_pointer_cast<FullScreenAd>(weak.lock())) a->close();
    });
    // A rewarded video shows the button at once. A fresh interstitial hides it until its tick()
    // finds the waiting time over.
    close.setActive(ad.closable());
    view.closeButton = &close;
    return view;
}

} // namespace hh
