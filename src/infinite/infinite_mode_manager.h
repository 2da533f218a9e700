// InfiniteModeManager: the infinite drive's run. It spawns the chosen vehicle at the start of the
// road with the highway's player controller, and handles pause, restart and the way back to the menu.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <functional>
#include <string>
#include <vector>

namespace hh {

class SceneObject;
class VehicleController;

class InfiniteModeManager : public Component {
public:
    /// Template names of the player vehicles, in the garage's order.
    std::vector<std::string> vehiclesToInst;
    Ref<SceneObject> player;
    Ref<SceneObject> pausePanel, loadingPanel;
    Vec3 spawnPosition{4.8f, -0.1f, -521.0f};
    /// The scene's wiring of the spawned vehicle (chase camera, controls).
    std::function<void(VehicleController&)> onPlayerSpawned;

    void PauseGame();
    void ResumeGame();
    void RestartGame();
    void GoToMenu();
    void InstantiatePlayer();

    VehicleController* vehicle() const;
    bool paused() const { return m_paused; }

    void start() override;

private:
    void leave(int buildIndex);
    bool m_paused = false;
    bool m_leaving = false;
};

} // namespace hh
