// The menu scene's controller: its five screens and the moves between them, the first-run grant,
// the cash label, sound and music, the rewarded video that pays cash, the back key, the store and
// social links, the garage's prices and purchases, and every scene the menu starts.
#pragma once

#include "events/value_assets.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace hh {

class AudioSource;
class SceneObject;
class Text;
class VehicleDatabase;

enum class MainMenuState {
    PlayScreen = 0,
    SettingsScreen = 1,
    LevelSelectionScreen = 2,
    VehicleSelectionScreen = 3,
    LoadingScreen = 4
};

class MainMenuScript : public Component {
public:
    MainMenuScript();

    Ref<AudioClip> click;
    Ref<AudioSource> bgMusic;
    Ref<VehicleDatabase> database;
    MainMenuState currentState = MainMenuState::PlayScreen;
    Ref<SceneObject> playScreenCanvas, settingsScreenCanvas, levelScreenCanvas, vehicleSelectionCanvas, loadingScrenCanvas;
    Ref<SceneObject> NoInternetCanvas;
    Ref<SceneObject> soundOn, soundOff, musicOn, musicOff;
    /// The level stored as the selected one when the vehicle screen opens.
    int selectedLevel = 0;
    /// The garage vehicles each level can be played with, by level number; a level past the end of
    /// the list (free roam) or with an empty list takes every vehicle.
    std::vector<std::vector<int>> vehiclesOfLevel;
    Ref<Text> vehicleNameText, vehiclePricePlaceHolder, cashPlaceHolder;
    Ref<SceneObject> buyButton, playGarageButton;
    /// The vehicle screen's message box; its text is the first label below it.
    Ref<SceneObject> displayMessageText;
    std::string lessCashMessage;
    std::string selectVehicleMessage;
    bool portraitModeSelected = false;
    /// Addresses of the maker's social page, the share page (carrying a store link) and the store's
    /// list of the maker's other games; filled by the remote configuration.
    Ref<StringValue> socialPageUrl, sharePageUrl, storePageUrl;

    void awake() override;
    void start() override;
    void update() override;

    // Bound to the menu's buttons.
    void playScreenOptions(int option);
    void setting_back();
    void levelScreenOption(int option);
    void carSelectionOptions(int option);
    void selectLevel(int clickedLevel) { selectedLevel = clickedLevel; }
    void switchSoundStatus();
    void switchMusicStatus();
    void CallVideoAds();
    void SelectPortraitModeLevel(int levelToSelect);
    void OpenGaragePanelForPortrait();
    void LoadUnlockParkingMode();
    void LoadPortraitMode();
    void LoadZigZagMode();
    void LoadPoliceChaseMode();
    void CustomiseVehicle();
    void showSimpleBanner();
    void showRectBanner();
    void showSmartBanner();
    void buttonClick();
    void disappearMessage();

    // The garage.
    void buyVehicle();
    int GetUpdatedVehiclePrice(int originalPrice) const;
    void updateVehicleName(int veh);
    void updateCashOptions(int veh);

private:
    void AnalyticsEventMenu();
    void disableNoInternetPanel();
    /// The no-internet notice, for 2 s.
    void showNoInternetNotice();
    void pollReward();
    /// The rewarded video closed without paying, or none could be shown.
    void pollVideoClosed();
    /// Delayed after a video request: a request nobody took gets the sound back.
    void checkVideoServed();
    void restoreVolumeAfterVideo();
    void handleBackKey();
    /// Hides one screen, shows another and records the state.
    void switchScreen(const Ref<SceneObject>& from, const Ref<SceneObject>& to, MainMenuState state);
    void showMessage(const std::string& message);
    void openLink(const Ref<StringValue>& address);
    /// Shows the loading screen and starts a scene at the end of the frame.
    void loadScene(int buildIndex);
    int vehicleInView() const;
    AudioSource* ownAudio() const;

    /// A rewarded video was asked for and has not ended yet; the menu's own source is muted meanwhile.
    bool m_waitingForVideo = false;
    float m_volumeBeforeVideo = 1.0f;
    /// Game time of the latest request.
    double m_videoAskedAt = 0.0;
};

} // namespace hh
