#include "menu/main_menu_script.h"

#include "ads/custom_analytics.h"
#include "menu/vehicle_database.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/ui/text.h"
#include "progress/game_types.h"
#include "progress/ppm_ad_caller.h"
#include "progress/audio_settings.h"
#include "progress/prefs_manager.h"

#include <climits>
#include <cmath>

namespace hh {

namespace {

// Scenes the menu starts besides those MTS names (the scene builders use the same numbers).
constexpr int kZigZagIndex = 6;
constexpr int kPoliceChaseIndex = 7;
constexpr int kParkingShowcaseIndex = 8;

constexpr int kFirstRunCash = 5000;
// The ad manager takes a request in the frame after it is made; one still waiting this long later has
// no one to serve it (ads off on this device, or no ad service at all).
constexpr double kVideoServeWait = 1.0;
constexpr int kRewardCash = 2000;
// Every menu start opens all twenty portrait parking levels.
constexpr int kPortraitLevelsOpen = 19;

void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get()) s->setActive(on);
}

void setText(const Ref<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

void storeIfMissing(const char* key, int value) {
    PreferenceStore& store = PrefsManager::store();
    if (!store.hasKey(key)) store.setInt(key, value);
}

} // namespace

MainMenuScript::MainMenuScript() {
    registerMethod("AnalyticsEventMenu", [this] { AnalyticsEventMenu(); });
    registerMethod("disableNoInternetPanel", [this] { disableNoInternetPanel(); });
    registerMethod("disappearMessage", [this] { disappearMessage(); });
    registerMethod("checkVideoServed", [this] { checkVideoServed(); });
}

void MainMenuScript::awake() {
    if (Device* d = engine().findSystem<Device>()) d->setOrientation(ScreenOrientation::LandscapeLeft);
    storeIfMissing("Sound", 1);
    storeIfMissing("Music", 1);
    storeIfMissing("CurrentPortraitLevel", 0);
    storeIfMissing("PortraitLevelsUnlocked", 0);
    PrefsManager::store().setInt("PortraitLevelsUnlocked", kPortraitLevelsOpen);
    // The saved sound setting holds from the scene's first sound on, the clicks included.
    applySoundSetting(engine(), PrefsManager::GetSound(), {soundOn, soundOff});
}

void MainMenuScript::start() {
    // The analytics service may still be starting in this frame; the menu event then waits for it.
    if (CustomAnalytics::isInitiated()) AnalyticsEventMenu();
    else invoke("AnalyticsEventMenu", 0.5);
    if (!PrefsManager::store().hasKey("FirstTime")) {
        PrefsManager::store().setInt("FirstTime", 1);
        // A save that already holds cash (earned in a level played before the menu ever ran, or set by
        // hand) is no new player's: it keeps its amount.
        if (!PrefsManager::store().hasKey("Cash")) PrefsManager::IncreaseCash(kFirstRunCash);
        PrefsManager::SetUnlockedVehicle(0);
    }
    // The music starts with the scene; the saved setting decides whether it keeps playing.
    applyMusicSetting(PrefsManager::GetMusic(), {musicOn, musicOff}, bgMusic.get());
    engine().time().setTimeScale(1.0f);
    currentState = MainMenuState::PlayScreen;
    PPMAdCaller::SetAdCall(AdType::MREC, AdLocation::MREC, false);
}

void MainMenuScript::update() {
    setText(cashPlaceHolder, PrefsManager::GetCashString());
    pollReward();
    pollVideoClosed();
    handleBackKey();
}

void MainMenuScript::AnalyticsEventMenu() { CustomAnalytics::eventMessage("Menu_S"); }

void MainMenuScript::pollReward() {
    if (!PPMAdCaller::GetAdCompleteCall(AdType::Reward) && PrefsManager::store().getInt("RewardWacthed") != 1) return;
    PrefsManager::IncreaseCash(kRewardCash);
    restoreVolumeAfterVideo();
    PrefsManager::store().setInt("RewardWacthed", 0);
    PPMAdCaller::SetAdCompleteCall(AdType::Reward, false);
}

void MainMenuScript::pollVideoClosed() {
    if (PPMAdCaller::GetAdClosedCall(AdType::Reward)) {
        PPMAdCaller::SetAdClosedCall(AdType::Reward, false);
        restoreVolumeAfterVideo();
    }
    // No video could be shown (none filled, none loaded): the player is told, and nothing is paid.
    if (PPMAdCaller::GetAdFailedCall(AdType::Reward)) {
        PPMAdCaller::SetAdFailedCall(AdType::Reward, false);
        restoreVolumeAfterVideo();
        showNoInternetNotice();
    }
}

void MainMenuScript::checkVideoServed() {
    // Only a request still untaken counts: a video that is playing closes (or pays) by itself. A check
    // left from an earlier press leaves the latest request its own full wait.
    if (!m_waitingForVideo || PrefsManager::store().getInt("RewardAdCallDB") != 1) return;
    if (engine().time().time() < m_videoAskedAt + kVideoServeWait - 1e-6) return;
    // Withdrawn, so that no video starts long after the player has given up on it. The ad manager takes
    // a request in the frame after it is made (a video still loading then plays once it has loaded), so
    // only a device that serves no ads at all gets here.
    PrefsManager::store().setInt("RewardAdCallDB", 0);
    engine().log().info("No rewarded video could be shown; the menu's sound is back");
    restoreVolumeAfterVideo();
    showNoInternetNotice();
}

void MainMenuScript::restoreVolumeAfterVideo() {
    if (AudioSource* a = ownAudio()) a->volume = m_volumeBeforeVideo;
    m_waitingForVideo = false;
}

void MainMenuScript::handleBackKey() {
    if (!engine().input().backPressed()) return;
    switch (currentState) {
    case MainMenuState::PlayScreen: engine().requestQuit(); break;
    case MainMenuState::SettingsScreen:
        switchScreen(settingsScreenCanvas, playScreenCanvas, MainMenuState::PlayScreen);
        break;
    case MainMenuState::LevelSelectionScreen:
        switchScreen(levelScreenCanvas, playScreenCanvas, MainMenuState::PlayScreen);
        break;
    case MainMenuState::VehicleSelectionScreen:
        switchScreen(vehicleSelectionCanvas, levelScreenCanvas, MainMenuState::LevelSelectionScreen);
        break;
    case MainMenuState::LoadingScreen: break;
    }
}

void MainMenuScript::switchScreen(const Ref<SceneObject>& from, const Ref<SceneObject>& to, MainMenuState state) {
    currentState = state;
    show(from, false);
    show(to, true);
}

void MainMenuScript::playScreenOptions(int option) {
    buttonClick();
    switch (option) {
    case 0: openLink(socialPageUrl); break;
    case 1: openLink(sharePageUrl); break;
    case 2: switchScreen(playScreenCanvas, settingsScreenCanvas, MainMenuState::SettingsScreen); break;
    case 3: openLink(storePageUrl); break;
    case 4:
        selectedLevel = PrefsManager::GetTotalLevelsCleared() - 1;
        switchScreen(playScreenCanvas, levelScreenCanvas, MainMenuState::LevelSelectionScreen);
        break;
    case 5:
    case 6: openLink(nullptr); break;
    default: engine().log().error("Invalid argument in Play Screen Dialogue"); break;
    }
}

void MainMenuScript::setting_back() { switchScreen(settingsScreenCanvas, playScreenCanvas, MainMenuState::PlayScreen); }

void MainMenuScript::levelScreenOption(int option) {
    buttonClick();
    switch (option) {
    case 0: {
        PrefsManager::SetSelectedLevel(selectedLevel);
        // The garage offers only the vehicles that can play the level.
        if (VehicleDatabase* db = database.get()) {
            const bool listed = selectedLevel >= 0 && selectedLevel < static_cast<int>(vehiclesOfLevel.size());
            db->offerOnly(listed ? vehiclesOfLevel[static_cast<size_t>(selectedLevel)] : std::vector<int>{});
        }
        switchScreen(levelScreenCanvas, vehicleSelectionCanvas, MainMenuState::VehicleSelectionScreen);
        const int veh = vehicleInView();
        updateVehicleName(veh);
        updateCashOptions(veh);
        break;
    }
    case 1: switchScreen(levelScreenCanvas, playScreenCanvas, MainMenuState::PlayScreen); break;
    default: engine().log().error("Invalid entry in level screen options"); break;
    }
}

void MainMenuScript::carSelectionOptions(int option) {
    buttonClick();
    VehicleDatabase* db = database.get();
    switch (option) {
    case 0:
        switchScreen(vehicleSelectionCanvas, levelScreenCanvas, MainMenuState::LevelSelectionScreen);
        break;
    case 1: {
        const int veh = vehicleInView();
        if (db && !db->offered(veh)) return; // not one of the level's vehicles
        if (!PrefsManager::GetUnlockedVehicle(veh)) {
            showMessage(selectVehicleMessage);
            return;
        }
        switchScreen(vehicleSelectionCanvas, loadingScrenCanvas, MainMenuState::LoadingScreen);
        PrefsManager::SetSelectedVehicle(veh);
        if (db) db->GoToVehicle(veh);
        if (portraitModeSelected) {
            engine().scenes().loadSceneAsync(MTS::PORTRAIT_INDEX);
        } else if (PrefsManager::GetInfiniteDrive()) {
            engine().scenes().loadSceneAsync(MTS::INFINITEDRIVE_INDEX);
            CustomAnalytics::eventMessage("Menu_C_InfiniteDrive");
        } else {
            engine().scenes().loadSceneAsync(MTS::GAMESCENE_INDEX);
            CustomAnalytics::eventMessage("Menu_C_" + std::to_string(PrefsManager::GetSelectedLevel()));
        }
        break;
    }
    case 2:
        if (db) db->PreviousVehicle();
        updateCashOptions(vehicleInView());
        updateVehicleName(vehicleInView());
        break;
    case 3:
        if (db) db->NextVehicle();
        updateVehicleName(vehicleInView());
        updateCashOptions(vehicleInView());
        break;
    default: engine().log().error("Invalid argument in Play Screen Dialogue"); break;
    }
}

void MainMenuScript::switchSoundStatus() { applySoundSetting(engine(), !PrefsManager::GetSound(), {soundOn, soundOff}); }

void MainMenuScript::switchMusicStatus() { applyMusicSetting(!PrefsManager::GetMusic(), {musicOn, musicOff}, bgMusic.get()); }

void MainMenuScript::CallVideoAds() {
    const Device* d = engine().findSystem<Device>();
    if (d && !d->isReachable()) {
        showNoInternetNotice();
        return;
    }
    PPMAdCaller::SetAdCall(AdType::Reward, AdLocation::MenuReward, true);
    // Quiet while the video plays; its end (paid or not), or finding that none can play, turns it up.
    if (AudioSource* a = ownAudio()) {
        if (!m_waitingForVideo) m_volumeBeforeVideo = a->volume;
        a->volume = 0.0f;
    }
    m_waitingForVideo = true;
    m_videoAskedAt = engine().time().time();
    invoke("checkVideoServed", kVideoServeWait);
}

void MainMenuScript::disableNoInternetPanel() { show(NoInternetCanvas, false); }

void MainMenuScript::showNoInternetNotice() {
    show(NoInternetCanvas, true);
    // A notice already up gets its full 2 s again.
    cancelInvoke("disableNoInternetPanel");
    invoke("disableNoInternetPanel", 2.0);
}

void MainMenuScript::SelectPortraitModeLevel(int levelToSelect) {
    if (PrefsManager::store().getInt("PortraitLevelsUnlocked") < levelToSelect) return;
    PrefsManager::store().setInt("CurrentPortraitLevel", levelToSelect);
    portraitModeSelected = true;
    OpenGaragePanelForPortrait();
}

void MainMenuScript::OpenGaragePanelForPortrait() {
    if (VehicleDatabase* db = database.get()) db->offerOnly({}); // every vehicle plays the portrait game
    show(playScreenCanvas, false);
    show(settingsScreenCanvas, false);
    show(levelScreenCanvas, false);
    show(vehicleSelectionCanvas, true);
}

void MainMenuScript::loadScene(int buildIndex) {
    show(loadingScrenCanvas, true);
    engine().scenes().loadSceneAsync(buildIndex);
}

void MainMenuScript::LoadUnlockParkingMode() { loadScene(kParkingShowcaseIndex); }
void MainMenuScript::LoadPortraitMode() { loadScene(MTS::PORTRAIT_INDEX); }
void MainMenuScript::LoadZigZagMode() { loadScene(kZigZagIndex); }
void MainMenuScript::LoadPoliceChaseMode() { loadScene(kPoliceChaseIndex); }

void MainMenuScript::CustomiseVehicle() {
    PrefsManager::SetSelectedVehicle(vehicleInView());
    loadScene(MTS::INFINITEDRIVE_INDEX);
}

void MainMenuScript::showSimpleBanner() {
    for (const char* key : {"MRECAdCallDBHide", "SmartBannerAdCallDBHide", "BannerAdCallDBShow"})
        PrefsManager::store().setInt(key, 1);
}

void MainMenuScript::showRectBanner() {
    for (const char* key : {"SmartBannerAdCallDBHide", "BannerAdCallDBHide", "MRECAdCallDBShow"})
        PrefsManager::store().setInt(key, 1);
}

void MainMenuScript::showSmartBanner() {
    for (const char* key : {"SmartBannerAdCallDBShow", "BannerAdCallDBHide", "MRECAdCallDBHide"})
        PrefsManager::store().setInt(key, 1);
}

void MainMenuScript::buttonClick() {
    AudioSource* a = ownAudio();
    if (a && click) a->playOneShot(*click);
}

void MainMenuScript::disappearMessage() { show(displayMessageText, false); }

void MainMenuScript::showMessage(const std::string& message) {
    SceneObject* box = displayMessageText.get();
    if (!box) return;
    box->setActive(true);
    if (Text* t = box->getComponentInChildren<Text>(true)) t->text = message;
}

void MainMenuScript::openLink(const Ref<StringValue>& address) {
    const std::string url = address ? address->GetValue() : std::string();
    if (Device* d = engine().findSystem<Device>()) d->openUrl(url);
    else engine().log().warnf("No device to open '{}' on", url);
}

int MainMenuScript::vehicleInView() const {
    const VehicleDatabase* db = database.get();
    return db ? db->counter : 0;
}

AudioSource* MainMenuScript::ownAudio() const { return getComponent<AudioSource>(); }

// The garage.

int MainMenuScript::GetUpdatedVehiclePrice(int originalPrice) const {
    const int price = std::max(originalPrice, 0);
    const float multiple = PrefsManager::store().getFloat("PriceMultiple");
    // None stored, or one edited by hand into anything: only a real, positive multiple applies.
    if (!(multiple > 0.0f) || !std::isfinite(multiple)) return price;
    const float scaled = std::floor(multiple * static_cast<float>(price));
    // 2^31 is exact in single precision; everything from it up is more than an int holds.
    if (!(scaled < 2147483648.0f)) return INT_MAX;
    return static_cast<int>(scaled);
}

void MainMenuScript::updateVehicleName(int veh) {
    const VehicleDatabase* db = database.get();
    if (const VehicleProps* v = db ? db->at(veh) : nullptr) setText(vehicleNameText, v->NameOfVeh);
}

void MainMenuScript::updateCashOptions(int veh) {
    const VehicleDatabase* db = database.get();
    const VehicleProps* v = db ? db->at(veh) : nullptr;
    if (!v) return;
    const bool owned = PrefsManager::GetUnlockedVehicle(veh);
    setText(vehiclePricePlaceHolder, owned ? "Owned" : std::to_string(GetUpdatedVehiclePrice(v->PriceOfVeh)));
    setText(cashPlaceHolder, PrefsManager::GetCashString());
    show(buyButton, !owned);
    show(playGarageButton, owned);
}

void MainMenuScript::buyVehicle() {
    const int veh = vehicleInView();
    const VehicleDatabase* db = database.get();
    const VehicleProps* v = db ? db->at(veh) : nullptr;
    // An owned vehicle is never paid for again, whoever presses the button.
    if (!v || PrefsManager::GetUnlockedVehicle(veh)) return;
    const int price = GetUpdatedVehiclePrice(v->PriceOfVeh);
    // The price is never negative, so the cash left is never below 0.
    if (PrefsManager::GetCash() < price) {
        showMessage(lessCashMessage);
        invoke("disappearMessage", 10.0);
        return;
    }
    PrefsManager::SetUnlockedVehicle(veh);
    PrefsManager::IncreaseCash(-price);
    updateCashOptions(veh);
}

} // namespace hh
