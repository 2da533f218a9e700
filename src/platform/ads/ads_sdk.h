// The ads SDK: initialisation with a main-thread dispatcher, banner views, interstitials and rewarded
// videos with their notifications, served from house ads (the game's own promotions) so that it works
// with no network. Loads end after a real wait, filled or not as `AdFill` says, so every path of a
// caller runs offline. Notifications arrive on the main thread, in the frame's system update.
#pragma once

#include "platform/ads/ad_types.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hh {

class Image;
class MobileAds;
class Scene;
class SceneObject;
class Text;

/// The widgets of a full-screen ad that change while it is up.
struct FullScreenView {
    Ref<SceneObject> root;
    Ref<SceneObject> closeButton;
    Ref<Text> countdown;
    Ref<Image> progress;
};

/// A notification: handlers added with +=, called in the order they were added.
template <class... Args>
class AdEvent {
public:
    void operator+=(std::function<void(Args...)> handler) { m_handlers.push_back(std::move(handler)); }
    void raise(Args... args) const {
        const auto handlers = m_handlers; // a handler may add or clear handlers
        for (const auto& h : handlers) h(args...);
    }
    void clear() { m_handlers.clear(); }

private:
    std::vector<std::function<void(Args...)>> m_handlers;
};

/// What an ad is for, which decides how its house ad is laid out.
enum class AdFormat { Banner, Rectangle, Interstitial, Rewarded };

/// The part every ad object shares: its unit, its load and its house ad.
class AdObject {
public:
    enum class State { Idle, Loading, Loaded, Failed, Shown, Destroyed };

    AdObject(MobileAds& sdk, std::string adUnitId) : m_sdk(&sdk), m_adUnitId(std::move(adUnitId)) {}
    virtual ~AdObject() = default;
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;

    const std::string& adUnitId() const { return m_adUnitId; }
    State state() const { return m_state; }
    bool isLoaded() const { return m_state == State::Loaded; }
    bool isLoading() const { return m_state == State::Loading; }
    const HouseAd& houseAd() const { return m_houseAd; }

    // Called by the SDK when the load's wait is over.
    void finishLoad(double now);
    double loadDueAt() const { return m_loadDue; }

protected:
    void startLoad(const AdRequest& request);
    virtual void loaded() = 0;
    virtual void failedToLoad(const std::string& message) = 0;

    MobileAds* m_sdk;
    std::string m_adUnitId;
    State m_state = State::Idle;
    AdRequest m_request;
    HouseAd m_houseAd;
    double m_loadDue = 0.0;
};

class BannerView : public AdObject, public std::enable_shared_from_this<BannerView> {
public:
    BannerView(MobileAds& sdk, std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView() override;

    /// Loads a house ad; once loaded the banner shows itself unless it was hidden.
    void loadAd(const AdRequest& request);
    void show();
    void hide();
    void destroy();
    /// On screen now: loaded, not hidden, not destroyed.
    bool visible() const { return m_state == State::Loaded && !m_hidden; }
    AdSize size() const { return m_size; }
    AdPosition position() const { return m_position; }
    float heightInPixels() const;
    float widthInPixels() const;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;
    AdEvent<> OnAdLeavingApplication;

private:
    void loaded() override;
    void failedToLoad(const std::string& message) override;
    void refreshView();

    AdSize m_size;
    AdPosition m_position;
    bool m_hidden = false;
    Ref<SceneObject> m_view;
};

/// A full-screen ad: shown over everything until the player closes it.
class FullScreenAd : public AdObject, public std::enable_shared_from_this<FullScreenAd> {
public:
    using AdObject::AdObject;
    ~FullScreenAd() override;

    void loadAd(const AdRequest& request);
    void destroy();
    bool showing() const { return m_showing; }
    virtual AdFormat format() const = 0;

    // Run by the SDK while the ad is on screen.
    void presented(FullScreenView view) { m_view = std::move(view); }
    /// Game-independent real seconds since it opened.
    virtual void tick(double shownFor) = 0;
    /// The player closed it (the close button, Escape or the gamepad's B).
    void close();
    virtual bool closable() const = 0;

    AdEvent<> OnAdLoaded;
    AdEvent<std::string> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;

protected:
    void beginShow();
    void loaded() override { OnAdLoaded.raise(); }
    void failedToLoad(const std::string& message) override { OnAdFailedToLoad.raise(message); }
    void opened() { OnAdOpening.raise(); }
    void closed() { OnAdClosed.raise(); }

    bool m_showing = false;
    FullScreenView m_view;
};

class InterstitialAd : public FullScreenAd {
public:
    static constexpr double kCloseAfterSeconds = 3.0;

    InterstitialAd(MobileAds& sdk, std::string adUnitId) : FullScreenAd(sdk, std::move(adUnitId)) {}
    /// Shows a loaded ad; does nothing otherwise.
    void show();
    AdFormat format() const override { return AdFormat::Interstitial; }
    void tick(double shownFor) override;
    bool closable() const override { return m_closable; }

    AdEvent<> OnAdLeavingApplication;

private:
    bool m_closable = false;
};

class RewardedAd : public FullScreenAd {
public:
    static constexpr double kWatchSeconds = 15.0;

    RewardedAd(MobileAds& sdk, std::string adUnitId) : FullScreenAd(sdk, std::move(adUnitId)) {}
    /// Shows a loaded video; one that is not loaded reports a failure to show.
    void show();
    AdFormat format() const override { return AdFormat::Rewarded; }
    void tick(double shownFor) override;
    /// A video can be closed at any time; closed before the end, it pays nothing.
    bool closable() const override { return true; }
    bool rewardEarned() const { return m_earned; }
    double secondsLeft() const { return m_secondsLeft; }

    AdEvent<std::string> OnAdFailedToShow;
    AdEvent<AdReward> OnUserEarnedReward;

private:
    bool m_earned = false;
    double m_secondsLeft = kWatchSeconds;
};

/// Builds a house ad's picture into `area` (a widget filling the ad's rectangle) with the game's own
/// widgets; the interface painter draws it like every other widget.
using HouseAdPainter = std::function<void(Scene& scene, SceneObject& area, const HouseAd& ad, AdFormat format)>;

class MobileAds : public EngineSystem {
public:
    static constexpr double kLoadSeconds = 0.5;
    static constexpr double kSlowLoadSeconds = 6.0;
    /// Above every scene's interface.
    static constexpr int kBannerSortOrder = 900;
    static constexpr int kFullScreenSortOrder = 1000;

    explicit MobileAds(Engine& engine, AdFill fill = AdFill::Fill);
    ~MobileAds() override;

    /// Starts the SDK. `onComplete` runs on the SDK's own thread: hand game work to runOnMainThread.
    void initialize(std::function<void()> onComplete);
    bool initialized() const { return m_initialized; }
    /// Queues `fn` to run on the main thread in the next system update; safe from any thread.
    void runOnMainThread(std::function<void()> fn);

    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position);
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId);
    std::shared_ptr<RewardedAd> createRewarded(const std::string& adUnitId);
    /// Every ad object made this run (a device the game keeps ads off makes none).
    int adsCreated() const { return m_created; }

    AdFill fill() const { return m_fill; }
    void setFill(AdFill fill) { m_fill = fill; }
    /// How the loads of one ad unit end, over the general setting.
    void setUnitFill(const std::string& adUnitId, AdFill fill) { m_unitFill[adUnitId] = fill; }
    AdFill fillFor(const std::string& adUnitId) const;

    void setHouseAds(std::vector<HouseAd> ads) { m_houseAds = std::move(ads); }
    void setHouseAdPainter(HouseAdPainter painter) { m_painter = std::move(painter); }
    /// What a rewarded video pays.
    void setReward(AdReward reward) { m_reward = std::move(reward); }
    const AdReward& reward() const { return m_reward; }

    /// The full-screen ad on screen, if any.
    FullScreenAd* fullScreenAd() const { return m_fullScreen.get(); }

    // Used by the ad objects.
    void track(const std::shared_ptr<AdObject>& ad);
    HouseAd nextHouseAd();
    void present(const std::shared_ptr<FullScreenAd>& ad);
    void dismissed(FullScreenAd& ad);
    /// Builds a banner's widgets in the scene that outlives loads.
    SceneObject& buildBannerView(const BannerView& banner);
    /// Builds a full-screen ad's widgets: backdrop, house ad, badge, close button, countdown.
    FullScreenView buildFullScreenView(const FullScreenAd& ad);
    Vec2 screenPixels() const;
    Engine& engine() { return m_engine; }
    double now() const;

    /// While a full-screen ad is up it has the keys: the back key and the pad's B close it, and no other
    /// press reaches the game under it.
    void frameStart() override;
    /// Ends waits, runs queued main-thread work and moves the full-screen ad on.
    void frameUpdate() override;

private:
    Engine& m_engine;
    AdFill m_fill;
    std::map<std::string, AdFill> m_unitFill;
    std::vector<HouseAd> m_houseAds;
    size_t m_nextHouseAd = 0;
    HouseAdPainter m_painter;
    AdReward m_reward{2000.0, "Cash"};
    std::vector<std::weak_ptr<AdObject>> m_loading;
    std::shared_ptr<FullScreenAd> m_fullScreen;
    double m_fullScreenSince = 0.0;
    int m_created = 0;

    std::thread m_initThread;
    std::atomic<bool> m_initialized{false};
    std::mutex m_queueMutex;
    std::vector<std::function<void()>> m_queue;
};

} // namespace hh
