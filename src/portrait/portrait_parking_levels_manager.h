// PortraitParkingLevelsManager: runs one level of the portrait parking game: opens its area, course
// and vehicle, ends it once (complete or failed), stores the level reached for the menu, and serves
// the pause, success and fail panels' buttons.
#pragma once

#include "platform/core/component.h"

#include <vector>

namespace hh {

class Transform;
class VehicleController;

class PortraitParkingLevelsManager : public Component {
public:
    PortraitParkingLevelsManager();

    /// When above 0, level debugLevel - 1 is played instead of the stored one.
    int debugLevel = 0;
    /// When above 0, vehicle debugVehicle - 1 is driven instead of the stored one.
    int debugVehicle = 0;
    std::vector<Ref<SceneObject>> areas;
    std::vector<Ref<SceneObject>> levels;
    std::vector<Ref<Transform>> levelStartPositions;
    /// In the order of the garage's vehicle list.
    std::vector<Ref<SceneObject>> vehicles;
    int currentLevel = 0;
    int currentVehicle = 0;
    Ref<SceneObject> pausePanel, successPanel, failPanel, loadingScreen, pauseButton;
    bool gameOver = false;
    Ref<SceneObject> vibrationsOnImage;

    /// The area a level is laid out in.
    static int areaFor(int level);

    void awake() override;
    void start() override;

    void LevelComplete();
    void LevelFailed();
    void ContinueGame();
    void RestartGame();
    void GoToMainMenu();
    void PauseGame();
    void ResumeGame();
    void ToggleVibrations();

    /// The vehicle of this play, once the scene has started.
    VehicleController* playerVehicle() const { return m_vehicle.get(); }
    /// How the level ended: 1 completed, -1 failed, 0 still playing.
    int outcome() const { return m_outcome; }

private:
    Routine showPanelAfter(double realSeconds, Ref<SceneObject> panel);
    void requestInterstitial();

    Ref<VehicleController> m_vehicle;
    int m_outcome = 0;
};

} // namespace hh
