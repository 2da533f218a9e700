// The gameplay scene's controller: runs a level from the loading screen to leaving it. Spawns the chosen
// vehicle, owns the pause, level-clear and game-over dialogues, pays rewards, unlocks the next level,
// asks for ads through the request latches and raises the gameplay events.
#pragma once

#include "events/game_event.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace hh {

class AudioSource;
class Camera;
class Image;
class Level;
class LevelController;
class LevelManager;
class LightController;
class ParkingLevelManager;
class StopPlayer;
class Text;
class Transform;
class VehicleController;

enum class GameState { isGamePlay = 0, isPause = 1, isLevelClear = 2, isGameOver = 3, isLoading = 4 };
const char* toString(GameState s);

class GameControllerScript : public Component {
public:
    GameControllerScript();

    GameState currentState = GameState::isLoading;
    Ref<SceneObject> playerRef;
    Ref<VehicleController> vehicleController;
    /// Template names of the player vehicles, by vehicle number: for every mode but parking, and for parking.
    std::vector<std::string> vehicleArrayRoot;
    std::vector<std::string> vehicleArrayParking;
    Ref<LevelManager> levelManager;
    Ref<LevelController> levelController;
    Ref<Level> level;
    Ref<ParkingLevelManager> parkingLevelManager;
    Ref<StopPlayer> stopPlayer;
    Ref<Transform> lastCheckpoint;
    Ref<SceneObject> cameraObj;
    Ref<Camera> mainCamera;
    Ref<SceneObject> loadingScreen, pauseDialogue, levelClearDialogue, gameOverDialogue;
    Ref<Text> levelNumber;
    Ref<Text> levelClearScore;
    Ref<SceneObject> doubleRewardButton;
    Ref<SceneObject> NoInternetCanvas;
    Ref<SceneObject> soundOn, soundOff, musicOn, musicOff;
    Ref<AudioSource> bgMusic;
    Ref<AudioClip> winningSound;
    Ref<AudioSource> instructions;
    Ref<SceneObject> leftIndImage, rightIndImage, doubleIndImage, fullLightImage;
    Ref<SceneObject> parkingBar;
    Ref<Image> parkingBarFill;
    Ref<SceneObject> reverseIndication;
    bool loadEnvironment = true;
    Ref<GameEvent> onLevelClearEvent, onLevelFailEvent, engineStartedEvent;
    Ref<GameEventVSceneObject> onCarInstantiated;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

    // Called by other components.
    void LevelStarted(Level& selectedLevel);
    void LevelClear();
    void LevelFailed();
    void ResetCar();
    void TellPlayerToReverse();
    void OpenParkingBar();
    void CloseParkingBar();
    void FillParkingBar(float amount);
    void PlayOneShotSound(AudioClip& clip);
    void GoToLevel(int levelIndex);
    void GoToLevel(int levelIndex, bool on);
    void AssigningReferencesToPlayer(SceneObject& carToRef);
    void ChangeGameState(GameState state);

    // Bound to the heads-up display and the dialogues.
    void pauseGame();
    void pauseElements(int action);
    void levelClearMenu(int action);
    void gameOverMenu(int action);
    void toggleEngine();
    void leftInd();
    void rightInd();
    void doubleInd();
    void frontLights();
    void playSound(int soundToPlay);
    void switchSoundStatus();
    void switchMusicStatus();
    void CallSkipLevelAd();
    void DoubleReward();
    void GetDoubleReward();
    void RegisterPlayerAsMainVehicle();

    bool engineStarted() const { return engineStartedOnce; }
    /// The level has been cleared or failed: nothing may clear or fail it again, and the player no
    /// longer drives.
    bool levelOver() const { return m_levelOver; }
    /// How many times the vehicle has been put back on a checkpoint in this scene.
    int resets() const { return m_resets; }
    LightController* lights() const { return playerLights.get(); }

private:
    void InititateGameplay();
    void StartEngineNow();
    void closeReverse();
    void disableNoInternetCanvas();
    void instPlayer(int vehicleNumber);
    void applyMusic(bool on);
    void applySound(bool on);
    void showNoInternet();
    void requestRectBanner(bool on);
    void setParkingCanvas(bool on);
    void loadGameplay();
    void loadMenu();
    void pollReward();
    /// A rewarded video asked for could not be shown, or was closed before it paid.
    void pollVideoEnded();
    void clearLevel();
    void endLevel();
    void showLevelNumber();

    Ref<LightController> playerLights;
    bool levelClearOnceOnly = false;
    bool engineStartedOnce = false;
    bool m_levelOver = false;
    bool m_failed = false;
    int m_reward = 0;
    int m_resets = 0;
    static constexpr double kReverseHintSeconds = 3.0;
    /// Game time at which the reverse hint's latest showing ends.
    double m_reverseHintUntil = 0.0;
    /// The double reward has been paid in this scene; it is paid once.
    bool m_doublePaid = false;
};

} // namespace hh
