/*
 * Runs the life of an ad from load to close, driven by the engine's frames. A load only sets a due
 * time and puts the ad on the SDK's waiting list; frameUpdate() later finishes it, which picks a
 * house ad or reports a failure. Banners then build a view and show or hide it, while a
 * full-screen ad waits for show(), which makes it the single ad the SDK presents, ticks and
 * finally lets go of. Only the main-thread queue is guarded by a mutex, so other threads must go
 * through runOnMainThread().
 */
#include "platform/ads/ads_sdk.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace hh {

// A width of 360 gives 36, raised to 50; 640 gives 64; 1200 gives 120, cut to 90. The stored width
// is 0, which stands for the full screen width.
AdSize AdSize::anchoredAdaptive(float widthDp) {
    // As the anchored adaptive size does: a height that grows with the width, within what a banner may take.
    return {Kind::AnchoredAdaptive, 0.0f, std::clamp(std::round(widthDp * 0.1f), 50.0f, 90.0f)};
}

// Ad objects.

void AdObject::startLoad(const AdRequest& request) {
    // A shown ad stays in Shown even after it closes, so it cannot be loaded again; the caller
    // creates a new one. A load in any other live state starts the wait afresh.
    if (m_state == State::Destroyed || m_state == State::Shown) return;
    m_request = request;
    m_state = State::Loading;
    // The fill only sets the length of the wait here. finishLoad() looks it up again, so a setting
    // changed in between decides the outcome.
    const AdFill fill = m_sdk->fillFor(m_adUnitId);
    m_loadDue = m_sdk->now() + (fill == AdFill::Slow ? MobileAds::kSlowLoadSeconds : MobileAds::kLoadSeconds);
}

void AdObject::finishLoad(double now) {
    // An ad loaded twice is on the waiting list twice; the state check turns the second call into
    // nothing. The small tolerance absorbs rounding in the time sums.
    if (m_state != State::Loading || now + 1e-9 < m_loadDue) return;
    if (m_adUnitId.empty()) {
        m_state = State::Failed;
        failedToLoad("Invalid ad unit id: the configuration names none");
        return;
    }
    if (m_sdk->fillFor(m_adUnitId) == AdFill::NoFill) {
        m_state = State::Failed;
        failedToLoad("No fill");
        return;
    }
    m_houseAd = m_sdk->nextHouseAd();
    // Set before the notification, so that visible() and the handlers already see a loaded ad.
    m_state = State::Loaded;
    loaded();
}

BannerView::BannerView(MobileAds& sdk, std::string adUnitId, AdSize size, AdPosition position)
    : AdObject(sdk, std::move(adUnitId)), m_size(size), m_position(position) {}

BannerView::~BannerView() {
    if (SceneObject* v = m_view.get()) m_sdk->engine().destroy(*v);
}

void BannerView::loadAd(const AdRequest& request) {
    startLoad(request);
    if (m_state == State::Loading) m_sdk->track(shared_from_this());
    // During a reload the state is no longer Loaded, so this hides the old view; loaded() replaces
    // it later.
    refreshView();
}

void BannerView::show() {
    // Remembered even before a load has ended, and applied when the view is built.
    m_hidden = false;
    refreshView();
}

void BannerView::hide() {
    m_hidden = true;
    refreshView();
}

void BannerView::destroy() {
    // A final state: startLoad() refuses it, and a load still waiting is dropped by frameUpdate()
    // without a notification.
    m_state = State::Destroyed;
    OnAdLoaded.clear();
    OnAdFailedToLoad.clear();
    OnAdOpening.clear();
    OnAdClosed.clear();
    OnAdLeavingApplication.clear();
    if (SceneObject* v = m_view.get()) m_sdk->engine().destroy(*v);
    m_view = nullptr;
}

float BannerView::heightInPixels() const { return m_size.heightDp * AdSize::pixelsPerDp(m_sdk->screenPixels().y); }

float BannerView::widthInPixels() const {
    const Vec2 screen = m_sdk->screenPixels();
    // On a 1920 x 1080 screen a dp is 1.5 pixels, so 320 dp become 480, while a width of 0 gives
    // 1920.
    return m_size.widthDp > 0.0f ? m_size.widthDp * AdSize::pixelsPerDp(screen.y) : screen.x;
}

void BannerView::loaded() {
    if (SceneObject* v = m_view.get()) m_sdk->engine().destroy(*v);
    m_view = &m_sdk->buildBannerView(*this);
    refreshView();
    OnAdLoaded.raise();
}

void BannerView::failedToLoad(const std::string& message) {
    refreshView();
    OnAdFailedToLoad.raise(message);
}

void BannerView::refreshView() {
    if (SceneObject* v = m_view.get()) v->setActive(visible());
}

FullScreenAd::~FullScreenAd() = default;

void FullScreenAd::loadAd(const AdRequest& request) {
    startLoad(request);
    if (m_state == State::Loading) m_sdk->track(shared_from_this());
}

void FullScreenAd::destroy() {
    if (m_showing) return; // an ad on screen goes when the player closes it
    m_state = State::Destroyed;
}

void FullScreenAd::beginShow() {
    // Leaving Loaded means one load is shown at most once. The opening notification comes last,
    // when the view exists and has had its first tick.
    m_state = State::Shown;
    m_showing = true;
    m_sdk->present(shared_from_this());
    opened();
}

void FullScreenAd::close() {
    // Makes a repeated close harmless, and ignores the back key while an interstitial is not yet
    // closable.
    if (!m_showing || !closable()) return;
    const auto self = shared_from_this(); // the SDK lets go of it below; its notification comes after
    m_showing = false;
    if (SceneObject* v = m_view.root.get()) m_sdk->engine().destroy(*v);
    m_view = {};
    // Comes before the notification, so a handler of OnAdClosed can show another ad straight away.
    m_sdk->dismissed(*this);
    closed();
}

void InterstitialAd::show() {
    if (!isLoaded() || m_sdk->fullScreenAd()) return;
    beginShow();
}

void InterstitialAd::tick(double shownFor) {
    if (!m_closable && shownFor + 1e-9 >= kCloseAfterSeconds) m_closable = true;
    if (SceneObject* c = m_view.closeButton.get()) c->setActive(m_closable);
}

void RewardedAd::show() {
    if (!isLoaded()) {
        OnAdFailedToShow.raise(isLoading() ? "The ad is still loading" : "The ad is not ready");
        return;
    }
    if (m_sdk->fullScreenAd()) {
        OnAdFailedToShow.raise("Another ad is on screen");
        return;
    }
    beginShow();
}

void RewardedAd::tick(double shownFor) {
    // After 4.2 seconds 10.8 are left: the text rounds up to 11 s and the bar stands at 0.28.
    m_secondsLeft = std::max(0.0, kWatchSeconds - shownFor);
    const AdReward& reward = m_sdk->reward();
    if (!m_earned && m_secondsLeft <= 1e-9) {
        // Set before the handlers run, so the reward is paid once. A handler may close the ad,
        // which empties the view; hence the null checks below.
        m_earned = true;
        OnUserEarnedReward.raise(reward);
    }
    if (Text* t = m_view.countdown.get()) {
        const long long amount = std::llround(reward.amount);
        t->text = m_earned ? "Reward earned: " + std::to_string(amount) + " " + reward.type
                           : "Reward in " + std::to_string(static_cast<int>(std::ceil(m_secondsLeft - 1e-9))) + " s: " +
                                 std::to_string(amount) + " " + reward.type;
    }
    if (Image* p = m_view.progress.get()) p->fillAmount = static_cast<float>(1.0 - m_secondsLeft / kWatchSeconds);
}

// The SDK.

MobileAds::MobileAds(Engine& engine, AdFill fill) : m_engine(engine), m_fill(fill) {}

MobileAds::~MobileAds() {
    // The thread uses this object, and destroying a std::thread that is still joinable ends the
    // program.
    if (m_initThread.joinable()) m_initThread.join();
}

void MobileAds::initialize(std::function<void()> onComplete) {
    // The first test covers a start under way, the second one that frameUpdate() has already
    // joined.
    if (m_initThread.joinable() || m_initialized) return;
    // The completion comes from a thread of the SDK's own, as a network SDK's does.
    m_initThread = std::thread([this, done = std::move(onComplete)] {
        m_initialized = true;
        if (done) done();
    });
}

void MobileAds::runOnMainThread(std::function<void()> fn) {
    std::lock_guard lock(m_queueMutex);
    m_queue.push_back(std::move(fn));
}

std::shared_ptr<BannerView> MobileAds::createBanner(const std::string& adUnitId, AdSize size, AdPosition position) {
    ++m_created;
    return std::make_shared<BannerView>(*this, adUnitId, size, position);
}

std::shared_ptr<InterstitialAd> MobileAds::createInterstitial(const std::string& adUnitId) {
    ++m_created;
    return std::make_shared<InterstitialAd>(*this, adUnitId);
}

std::shared_ptr<RewardedAd> MobileAds::createRewarded(const std::string& adUnitId) {
    ++m_created;
    return std::make_shared<RewardedAd>(*this, adUnitId);
}

AdFill MobileAds::fillFor(const std::string& adUnitId) const {
    auto it = m_unitFill.find(adUnitId);
    return it != m_unitFill.end() ? it->second : m_fill;
}

// Held weakly: an ad its owner drops while loading is never finished.
void MobileAds::track(const std::shared_ptr<AdObject>& ad) { m_loading.push_back(ad); }

HouseAd MobileAds::nextHouseAd() {
    if (m_houseAds.empty()) return HouseAd{"Ad", "", "", "", {0.3f, 0.3f, 0.35f, 1.0f}};
    // Takes the ads in turn across all formats: with three, 0, 1, 2, then 0 again.
    const HouseAd& ad = m_houseAds[m_nextHouseAd % m_houseAds.size()];
    ++m_nextHouseAd;
    return ad;
}

void MobileAds::present(const std::shared_ptr<FullScreenAd>& ad) {
    m_fullScreen = ad;
    m_fullScreenSince = now();
    FullScreenView view = buildFullScreenView(*ad);
    // The view must be handed over before the tick, which writes into its widgets.
    ad->presented(view);
    ad->tick(0.0);
}

void MobileAds::dismissed(FullScreenAd& ad) {
    if (m_fullScreen.get() == &ad) m_fullScreen.reset();
}

Vec2 MobileAds::screenPixels() const {
    if (const UiSystem* ui = m_engine.findSystem<UiSystem>()) return ui->screenSize();
    return UiSystem::kHeadlessScreen;
}

double MobileAds::now() const { return m_engine.time().unscaledTime(); }

void MobileAds::frameStart() {
    if (!m_fullScreen) return;
    Input& in = m_engine.input();
    // Read before the presses are cleared, or the ad could never see its own closing key.
    const bool back = in.backPressed() || in.keyPressed("PadB");
    in.clearPresses();
    if (back) {
        const std::shared_ptr<FullScreenAd> ad = m_fullScreen; // kept alive through its own close
        ad->close();
    }
}

void MobileAds::frameUpdate() {
    // Waits for the completion to return, so it must not itself wait for the main thread. Work it
    // queued runs in this same update.
    if (m_initThread.joinable()) m_initThread.join(); // the completion has been handed over by now
    std::vector<std::function<void()>> queued;
    {
        std::lock_guard lock(m_queueMutex);
        // Swapped out so that the functions run without the lock and may queue more, which waits
        // for the next update.
        queued.swap(m_queue);
    }
    for (auto& fn : queued) fn();

    const double t = now();
    std::vector<std::shared_ptr<AdObject>> due;
    // Due ads are gathered first and finished afterwards, because a handler may start a new load
    // and so add to the list being walked.
    std::erase_if(m_loading, [&](const std::weak_ptr<AdObject>& w) {
        auto ad = w.lock();
        if (!ad || !ad->isLoading()) return true;
        if (t + 1e-9 < ad->loadDueAt()) return false;
        due.push_back(std::move(ad));
        return true;
    });
    for (const auto& ad : due) ad->finishLoad(t);

    // The local copy keeps the ad alive if a reward handler closes it during the tick.
    if (const std::shared_ptr<FullScreenAd> ad = m_fullScreen) ad->tick(t - m_fullScreenSince);
}

} // namespace hh
