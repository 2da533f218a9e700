/*
 * Runs one level from loading to its end and keeps the player's vehicle, dialogues, banners and
 * rewards in step with it. awake enters the loading state, LevelStarted hands over the level,
 * start spawns the vehicle, and delayed calls begin play and start the engine. ChangeGameState
 * applies what each state shows. A level ends through clearLevel or LevelFailed, which share
 * endLevel, and m_levelOver then blocks resets, late starts and further failures. Ad results
 * arrive as flags, which update polls each frame to pay the matching reward.
 */
#include "gameplay/game_controller_script.h"

#include "ads/custom_analytics.h"
#include "gameplay/hit_detect.h"
#include "gameplay/level.h"
#include "gameplay/stop_player.h"
#include "parking/parking_level_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/cameras/camera.h"
#include "platform/device/device.h"
#include "platform/physics/rigid_body.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/vehicle_settings.h"
#include "progress/game_types.h"
#include "progress/ppm_ad_caller.h"
#include "progress/audio_settings.h"
#include "progress/prefs_manager.h"
#include "vehicle/light_controller.h"

namespace hh {

const char* toString(GameState s) {
    switch (s) {
    case GameState::isGamePlay: return "isGamePlay";
    case GameState::isPause: return "isPause";
    case GameState::isLevelClear: return "isLevelClear";
    case GameState::isGameOver: return "isGameOver";
    case GameState::isLoading: return "isLoading";
    }
    return "isLoading";
}

namespace {
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* s = o.get()) s->setActive(on);
}
} // namespace

GameControllerScript::GameControllerScript() {
    // Each name must match the string given to invoke, which finds the method by it.
    registerMethod("InititateGameplay", [this] { InititateGameplay(); });
    registerMethod("StartEngineNow", [this] { StartEngineNow(); });
    registerMethod("closeReverse", [this] { closeReverse(); });
    registerMethod("disableNoInternetCanvas", [this] { disableNoInternetCanvas(); });
}

void GameControllerScript::awake() {
    VehicleSettings::of(engine()).controllerType = ControllerType::Mobile;
    if (LevelManager* lm = levelManager.get()) lastCheckpoint = lm->instPoint;
    ChangeGameState(GameState::isLoading);
    const int selected = PrefsManager::GetSelectedLevel();
    CustomAnalytics::eventMessage("S_L_" + std::to_string(selected));
    showLevelNumber();
    invoke("StartEngineNow", 10.0);
}

void GameControllerScript::showLevelNumber() {
    Text* t = levelNumber.get();
    if (!t) return;
    const Level* l = level.get();
    const LevelController* lc = levelController.get();
    if (l && (l->currentModeType == ModeType::FreeRoam || l->currentModeType == ModeType::Multiplayer ||
              (lc && lc->freeRoam.get() == l))) {
        t->text = "Free Roam";
        return;
    }
    // Numbered as the menu numbers it: the first career level is career level 1.
    if (l && lc) {
        int number = 0;
        // Counts levels of the same mode up to and including this one. In a list of two easy
        // parking levels and then two career levels, the last has index 3 but shows Level 2.
        for (const Ref<Level>& r : lc->allLevels) {
            if (r && r->currentModeType == l->currentModeType) ++number;
            if (r.get() == l) {
                t->text = "Level " + std::to_string(number);
                return;
            }
        }
    }
    // Without a level to look up, the zero-based saved index is used: 3 shows Level 4.
    t->text = "Level " + std::to_string(PrefsManager::GetSelectedLevel() + 1);
}

// Has to come before start, which reads loadEnvironment and, through instPlayer, the level's mode
// to choose the vehicle list.
void GameControllerScript::LevelStarted(Level& selectedLevel) {
    level = &selectedLevel;
    loadEnvironment = selectedLevel.toLoadTraffic;
    const ModeType mode = selectedLevel.currentModeType;
    if (mode == ModeType::EasyParking || mode == ModeType::HardParking) {
        if (ParkingLevelManager* p = parkingLevelManager.get()) {
            p->totalHits = selectedLevel.hitsAllowed;
            p->InititateMode();
        }
        if (SceneObject* cam = cameraObj.get()) {
            if (auto* chase = cam->getComponent<VehicleCamera>()) {
                chase->useOcclusion = false;
                chase->useOrbitReset = false;
            }
        }
    }
    showLevelNumber();
}

void GameControllerScript::start() {
    levelClearOnceOnly = false;
    PPMAdCaller::SetAdCall(AdType::MREC, AdLocation::MREC, false);
    if (loadEnvironment) engine().scenes().loadScene(MTS::CITYTRAFFIC_INDEX, LoadMode::Additive);
    // The saved settings (or the menu's defaults), shown and heard; the save is left as it is.
    showMusicSetting(PrefsManager::GetMusic(), {musicOn, musicOff}, bgMusic.get());
    showSoundSetting(engine(), PrefsManager::GetSound(), {soundOn, soundOff});
    invoke("InititateGameplay", 0.5);
    // A restart from the pause dialogue arrives here with time still stopped, because the loading
    // state doesn't touch the time scale.
    engine().time().setTimeScale(1.0f);
    for (const char* key : {"Pause", "GameOver", "LevelClear"}) PrefsManager::store().setInt(key, 0);
    instPlayer(PrefsManager::GetSelectedVehicle());
}

void GameControllerScript::InititateGameplay() {
    // A level that ended within its first half second, or was paused after an early engine start,
    // stays as it is.
    if (m_levelOver || currentState == GameState::isPause) return;
    ChangeGameState(GameState::isGamePlay);
    setParkingCanvas(true);
}

void GameControllerScript::StartEngineNow() {
    if (!engineStartedOnce) toggleEngine();
}

// When this runs during loading, currentState is assigned directly and ChangeGameState is not
// used, so the loading screen stays until ChangeGameState next enters play.
void GameControllerScript::toggleEngine() {
    // Set by the player's own start as well as the delayed one, so the call due at 10 s does
    // nothing after an earlier start.
    engineStartedOnce = true;
    if (VehicleController* v = vehicleController.get()) startRoutine(v->startEngineDelayed());
    // The engine starting (by itself 10 s in) ends the loading state early, but never brings back
    // play under a pause, level-clear or game-over dialogue.
    if (currentState == GameState::isLoading && !m_levelOver) currentState = GameState::isGamePlay;
    if (GameEvent* e = engineStartedEvent.get()) e->Raise();
}

void GameControllerScript::instPlayer(int vehicleNumber) {
    if (PrefsManager::IsMultiplayer()) return;
    Level* l = level.get();
    const ModeType mode = l ? l->currentModeType : ModeType::Career;
    if (mode == ModeType::Multiplayer) return;
    const bool parking = mode == ModeType::EasyParking || mode == ModeType::HardParking;
    const std::vector<std::string>& templates = parking ? vehicleArrayParking : vehicleArrayRoot;
    // With five templates 0 to 4 are valid; -1 or 5 is logged and becomes 0.
    if (vehicleNumber < 0 || vehicleNumber >= static_cast<int>(templates.size())) {
        engine().log().errorf("SelectedVehicle {} has no vehicle ({} in the list); spawning vehicle 0", vehicleNumber,
                              templates.size());
        vehicleNumber = 0;
    }
    // Tested after the fallback, because an empty list has no vehicle 0 either.
    if (templates.empty()) return;
    Transform* at = levelManager ? levelManager->instPoint.get() : nullptr;
    const Vec3 position = at ? at->position() : Vec3(0.0f);
    const Quat rotation = at ? at->rotation() : kIdentityRotation;
    VehicleController* spawned = VehicleRegistry::of(engine()).spawnPlayerVehicle(
        templates[static_cast<size_t>(vehicleNumber)], position, rotation, true, false);
    if (!spawned) return;
    vehicleController = spawned;
    // The references are filled before the event goes out, so a listener that asks for the player
    // finds it.
    AssigningReferencesToPlayer(spawned->sceneObject());
    if (GameEventVSceneObject* e = onCarInstantiated.get()) {
        e->toAssign = playerRef;
        e->Raise();
    }
}

void GameControllerScript::AssigningReferencesToPlayer(SceneObject& carToRef) {
    vehicleController = carToRef.getComponent<VehicleController>();
    playerRef = &carToRef;
    playerLights = carToRef.getComponent<LightController>();
    if (SceneObject* cam = cameraObj.get()) {
        // The target is set before the camera object is switched on, so its first frame already
        // has a vehicle to follow.
        if (auto* chase = cam->getComponent<VehicleCamera>()) chase->setTarget(vehicleController.get());
        cam->setActive(true);
    }
    if (auto* hits = carToRef.getComponent<hitDetect>()) {
        hits->GamecontrollerScript = this;
        hits->parkingLevelManager = parkingLevelManager;
    }
    if (LightController* lights = playerLights.get()) {
        lights->LeftIndImage = leftIndImage;
        lights->RightIndImage = rightIndImage;
        lights->DoubleIndImage = doubleIndImage;
        lights->FullLightsImage = fullLightImage;
    }
}

// Hands the vehicle to the player: physics moves it again and the controls answer. Once the level
// is over, lateUpdate takes the controls back at its next run.
void GameControllerScript::RegisterPlayerAsMainVehicle() {
    VehicleController* v = vehicleController.get();
    if (!v) return;
    VehicleRegistry::of(engine()).registerPlayerVehicle(*v, true, v->engineRunning());
    v->rigidBody()->setKinematic(false);
    v->canControl = true;
}

void GameControllerScript::requestRectBanner(bool on) { PPMAdCaller::SetAdCall(AdType::MREC, AdLocation::MREC, on); }

void GameControllerScript::setParkingCanvas(bool on) {
    if (ParkingLevelManager* p = parkingLevelManager.get()) p->ShowHideParkingCanvas(on);
}

// Applies a state without checking whether the change is allowed, so callers have to do that
// first. What a case doesn't set, such as the time scale on game over or loading, carries over
// from the state before.
void GameControllerScript::ChangeGameState(GameState state) {
    currentState = state;
    const auto cameraOn = [&](bool on) {
        if (Camera* c = mainCamera.get()) c->setEnabled(on);
    };
    switch (state) {
    case GameState::isGamePlay:
        requestRectBanner(false);
        engine().time().setTimeScale(1.0f);
        setParkingCanvas(true);
        show(loadingScreen, false);
        show(pauseDialogue, false);
        cameraOn(true);
        break;
    case GameState::isPause:
        cameraOn(false);
        setParkingCanvas(false);
        show(pauseDialogue, true);
        // Stops scaled time, not the real-time waits of the career bay, so a clear can still
        // arrive during a pause.
        engine().time().setTimeScale(0.0f);
        break;
    case GameState::isLevelClear:
        cameraOn(false);
        setParkingCanvas(false);
        // The clear takes the place of a pause or game-over dialogue it arrives under (a career bay
        // clears in real time, a skip-level reward clears a failed level): one dialogue, time running.
        show(pauseDialogue, false);
        show(gameOverDialogue, false);
        engine().time().setTimeScale(1.0f);
        if (AudioSource* music = bgMusic.get()) {
            music->clip = winningSound;
            music->loop = false;
            music->play();
        }
        show(levelClearDialogue, true);
        break;
    case GameState::isGameOver:
        cameraOn(false);
        setParkingCanvas(false);
        show(gameOverDialogue, true);
        break;
    case GameState::isLoading:
        requestRectBanner(false);
        setParkingCanvas(false);
        show(loadingScreen, true);
        break;
    }
}

void GameControllerScript::LevelClear() {
    // A failed level stays failed: a bay or timer that fires afterwards pays nothing. Only the
    // skip-level reward clears it (pollReward).
    if (m_failed) return;
    clearLevel();
}

// Shared by clearing and failing. Taking canControl once isn't enough, because a reset in progress
// may give it back; lateUpdate repeats it while m_levelOver is set.
void GameControllerScript::endLevel() {
    m_levelOver = true;
    if (VehicleController* v = vehicleController.get()) v->canControl = false;
}

void GameControllerScript::clearLevel() {
    // A flag apart from m_levelOver, which a failure sets as well: a failed level can still be
    // cleared by the skip reward, but the payment below is made once.
    if (levelClearOnceOnly) return;
    levelClearOnceOnly = true;
    endLevel();
    ChangeGameState(GameState::isLevelClear);
    PrefsManager::IncreaseScore(2000);
    PrefsManager::IncreaseCash(2000);
    m_reward = 2000;
    if (Text* t = levelClearScore.get()) t->text = std::to_string(m_reward);
    const int selected = PrefsManager::GetSelectedLevel();
    // Clearing level 3 unlocks 4 and marks 3 complete. The saved selection stays 3 until
    // levelClearMenu moves on, so a restart plays the same level.
    PrefsManager::SetLevelUnlock(selected + 1);
    PrefsManager::SetLevelComplete(selected);
    CustomAnalytics::eventMessage("C_L_" + std::to_string(selected));
    if (Level* l = level.get()) l->Completed();
    if (GameEvent* e = onLevelClearEvent.get()) e->Raise();
    requestRectBanner(true);
    PPMAdCaller::showHideRectBanner(true);
}

// Counts in play alone: a failure reported during loading, a pause or an end dialogue changes
// nothing.
void GameControllerScript::LevelFailed() {
    if (currentState != GameState::isGamePlay || m_levelOver) return;
    // Makes LevelClear refuse from now on; the skip reward calls clearLevel directly and gets past
    // it.
    m_failed = true;
    endLevel();
    PPMAdCaller::SetAdCall(AdType::Interstitial, AdLocation::LevelFail, true);
    CustomAnalytics::eventMessage("F_L_" + std::to_string(PrefsManager::GetSelectedLevel()));
    ChangeGameState(GameState::isGameOver);
    if (GameEvent* e = onLevelFailEvent.get()) e->Raise();
    requestRectBanner(true);
    PPMAdCaller::showHideRectBanner(true);
}

void GameControllerScript::ResetCar() {
    // Under the end dialogues the vehicle stays where it is: a reset would hand the controls back.
    if (m_levelOver) return;
    ++m_resets;
    StopPlayer* s = stopPlayer.get();
    Transform* cp = lastCheckpoint.get();
    if (s && cp) s->StopPlayerKinematic(*cp);
}

// Repeated calls extend the hint. Shown at 10 s and again at 11 s, it gets two closing calls; the
// first comes one second before m_reverseHintUntil and does nothing, the second hides it.
void GameControllerScript::TellPlayerToReverse() {
    show(reverseIndication, true);
    m_reverseHintUntil = engine().time().time() + kReverseHintSeconds;
    invoke("closeReverse", kReverseHintSeconds);
}

// The small tolerance lets a call that lands on the deadline close the hint despite rounding.
void GameControllerScript::closeReverse() {
    // A hint shown again since this call was scheduled lasts its own full time.
    if (engine().time().time() + 1e-6 < m_reverseHintUntil) return;
    show(reverseIndication, false);
}

void GameControllerScript::OpenParkingBar() {
    // FinalDestination calls this every frame while its timer runs, so the object is switched only
    // when it is still hidden.
    if (SceneObject* bar = parkingBar.get(); bar && !bar->activeSelf()) bar->setActive(true);
}

void GameControllerScript::CloseParkingBar() {
    if (SceneObject* bar = parkingBar.get(); bar && bar->activeSelf()) bar->setActive(false);
    // Emptied even if the bar was already hidden, so the next opening starts from zero.
    FillParkingBar(0.0f);
}

void GameControllerScript::FillParkingBar(float amount) {
    if (Image* fill = parkingBarFill.get()) fill->fillAmount = amount;
}

void GameControllerScript::PlayOneShotSound(AudioClip& clip) {
    if (AudioSource* s = instructions.get()) s->playOneShot(clip);
}

void GameControllerScript::loadGameplay() { engine().scenes().loadSceneAsync(MTS::GAMESCENE_INDEX); }
void GameControllerScript::loadMenu() { engine().scenes().loadSceneAsync(MTS::MAINMENU_INDEX); }

void GameControllerScript::GoToLevel(int levelIndex) {
    // Up before the asynchronous load starts, to cover the frames until the new scene takes over.
    show(loadingScreen, true);
    PrefsManager::SetSelectedLevel(levelIndex);
    if (levelIndex != 0) loadGameplay();
    else loadMenu();
}

// Both arguments are ignored: this overload leads to the infinite drive scene and leaves the saved
// level as it is.
void GameControllerScript::GoToLevel(int, bool) {
    show(loadingScreen, true);
    engine().scenes().loadSceneAsync(MTS::INFINITEDRIVE_INDEX);
}

// Each dialogue's buttons and keys act only while it is the one up.

void GameControllerScript::pauseGame() {
    if (currentState != GameState::isGamePlay) return;
    ChangeGameState(GameState::isPause);
    requestRectBanner(true);
    PPMAdCaller::showHideRectBanner(true);
}

// 0 leaves for the menu, 1 restarts the level by loading the game scene with the same saved
// selection, 2 resumes.
void GameControllerScript::pauseElements(int action) {
    if (currentState != GameState::isPause) return;
    requestRectBanner(false);
    switch (action) {
    case 0:
        ChangeGameState(GameState::isLoading);
        loadMenu();
        break;
    case 1:
        ChangeGameState(GameState::isLoading);
        loadGameplay();
        break;
    case 2:
        ChangeGameState(GameState::isGamePlay);
        PPMAdCaller::showHideRectBanner(false);
        break;
    default: break;
    }
}

void GameControllerScript::levelClearMenu(int action) {
    if (currentState != GameState::isLevelClear) return;
    const AdLocation last = PPMAdCaller::lastAdLocation();
    const bool showAds = level ? level->toShowAds : true;
    // If the last ad location was one of the two reward videos, the interstitial is left out.
    if (last != AdLocation::LevelClearReward && last != AdLocation::LevelSkipReward && showAds)
        PPMAdCaller::SetAdCall(AdType::Interstitial, AdLocation::LevelClear, true);
    // Leaving the level-clear state makes a second press stop at the guard above, so one load is
    // started.
    ChangeGameState(GameState::isLoading);
    switch (action) {
    case 0: loadMenu(); break;
    case 1: loadGameplay(); break;
    case 2: {
        const int selected = PrefsManager::GetSelectedLevel();
        const int count = levelController ? static_cast<int>(levelController->allLevels.size()) : 0;
        // With ten levels, finishing index 8 moves on to 9, and finishing 9 goes to the menu.
        if (selected + 1 < count) {
            PrefsManager::SetSelectedLevel(selected + 1);
            loadGameplay();
        } else {
            loadMenu();
        }
        break;
    }
    default: break;
    }
}

void GameControllerScript::gameOverMenu(int action) {
    if (currentState != GameState::isGameOver) return;
    ChangeGameState(GameState::isLoading);
    if (action == 0) loadMenu();
    else if (action == 1) loadGameplay();
}

// The lamp buttons do nothing until AssigningReferencesToPlayer has found a LightController on the
// vehicle.
void GameControllerScript::leftInd() {
    if (LightController* l = playerLights.get()) l->leftIndOn();
}
void GameControllerScript::rightInd() {
    if (LightController* l = playerLights.get()) l->rightIndOn();
}
void GameControllerScript::doubleInd() {
    if (LightController* l = playerLights.get()) l->doubleIndicators();
}
void GameControllerScript::frontLights() {
    if (LightController* l = playerLights.get()) l->frontLightsToggle();
}

void GameControllerScript::playSound(int soundToPlay) {
    LightController* l = playerLights.get();
    switch (soundToPlay) {
    case 0:
        if (l) l->playReverseSound();
        break;
    case 1:
        if (l) l->playBrakeSound();
        break;
    case 3:
        if (l) l->playHornSound();
        break;
    // Accepted numbers that make no sound here; leaving them out would log the error below.
    case 2:
    case 4: break;
    default: engine().log().error("Wrong entry in playSound"); break;
    }
}

void GameControllerScript::applyMusic(bool on) { applyMusicSetting(on, {musicOn, musicOff}, bgMusic.get()); }

void GameControllerScript::applySound(bool on) { applySoundSetting(engine(), on, {soundOn, soundOff}); }

void GameControllerScript::switchSoundStatus() { applySound(!PrefsManager::GetSound()); }
void GameControllerScript::switchMusicStatus() { applyMusic(!PrefsManager::GetMusic()); }

void GameControllerScript::showNoInternet() {
    show(NoInternetCanvas, true);
    cancelInvoke("disableNoInternetCanvas"); // a notice already up gets its full 2 s again
    invoke("disableNoInternetCanvas", 2.0);
}

void GameControllerScript::disableNoInternetCanvas() { show(NoInternetCanvas, false); }

namespace {
bool online(Engine& e) {
    // An engine without a Device system counts as online, so reward videos aren't blocked there.
    Device* d = e.findSystem<Device>();
    return !d || d->isReachable();
}
} // namespace

// Asks for the video; the clear itself comes from pollReward once the video is reported as
// watched.
void GameControllerScript::CallSkipLevelAd() {
    if (currentState != GameState::isGameOver) return;
    if (!online(engine())) {
        showNoInternet();
        return;
    }
    PPMAdCaller::SetAdCall(AdType::Reward, AdLocation::LevelSkipReward, true);
    engine().time().setTimeScale(1.0f);
}

// Asks for the video; GetDoubleReward pays once pollReward sees it completed. After that payment
// m_doublePaid refuses a second request.
void GameControllerScript::DoubleReward() {
    if (currentState != GameState::isLevelClear || m_doublePaid) return;
    if (!online(engine())) {
        showNoInternet();
        return;
    }
    PPMAdCaller::SetAdCall(AdType::Reward, AdLocation::LevelClearReward, true);
    engine().log().info("Cash is added");
}

// Doubles the cash but not the score: the total shown goes from 2000 to 4000.
void GameControllerScript::GetDoubleReward() {
    if (m_doublePaid) return;
    m_doublePaid = true;
    PrefsManager::IncreaseCash(2000);
    m_reward += 2000;
    show(doubleRewardButton, false);
    if (Text* t = levelClearScore.get()) t->text = std::to_string(m_reward);
}

void GameControllerScript::pollReward() {
    // Either signal is enough: the ad caller's completion flag or the stored key.
    if (!PPMAdCaller::GetAdCompleteCall(AdType::Reward) && PrefsManager::store().getInt("RewardWacthed") != 1) return;
    switch (PPMAdCaller::lastAdLocation()) {
    // clearLevel rather than LevelClear, which would refuse because m_failed is set.
    case AdLocation::LevelSkipReward: clearLevel(); break;
    case AdLocation::LevelClearReward: GetDoubleReward(); break;
    default: break;
    }
    // Both signals are cleared, even for a location that pays nothing, so one video isn't handled
    // again next frame.
    PrefsManager::store().setInt("RewardWacthed", 0);
    PPMAdCaller::SetAdCompleteCall(AdType::Reward, false);
}

void GameControllerScript::pollVideoEnded() {
    // Closed early: nothing is paid and nothing is said.
    if (PPMAdCaller::GetAdClosedCall(AdType::Reward)) PPMAdCaller::SetAdClosedCall(AdType::Reward, false);
    if (!PPMAdCaller::GetAdFailedCall(AdType::Reward)) return;
    // Cleared before the notice, so one failed video shows it once and not on every frame.
    PPMAdCaller::SetAdFailedCall(AdType::Reward, false);
    showNoInternet();
}

void GameControllerScript::update() {
    pollReward();
    pollVideoEnded();
}

void GameControllerScript::lateUpdate() {
    // After the delayed calls of the frame: a reset started before the end releases the vehicle
    // (StopPlayer's NonKinematic) without giving the player the controls back.
    if (!m_levelOver) return;
    if (VehicleController* v = vehicleController.get(); v && v->canControl) v->canControl = false;
}

} // namespace hh
