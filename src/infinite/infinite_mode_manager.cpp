/*
 * Runs the drive's scene: start() unfreezes time, spawns the player's vehicle and sets the
 * listener volume from the saved sound setting. Pausing works by setting the global time scale to
 * zero, so both ways out, resuming and leaving, set it back to one. RestartGame() and GoToMenu()
 * share leave(), which loads a scene only once.
 */
#include "infinite/infinite_mode_manager.h"

#include "gameplay/hit_detect.h"
#include "infinite/player_controller.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/game_types.h"
#include "progress/prefs_manager.h"

namespace hh {

void InfiniteModeManager::start() {
    engine().time().setTimeScale(1.0f);
    InstantiatePlayer();
    if (AudioSystem* a = engine().findSystem<AudioSystem>()) a->setListenerVolume(PrefsManager::GetSound() ? 1.0f : 0.0f);
}

VehicleController* InfiniteModeManager::vehicle() const {
    SceneObject* p = player.get();
    return p ? p->getComponentInChildren<VehicleController>(true) : nullptr;
}

void InfiniteModeManager::InstantiatePlayer() {
    if (vehiclesToInst.empty()) return;
    int chosen = PrefsManager::GetSelectedVehicle();
    // A saved index outside the list falls back to the first vehicle: with 5 vehicles, 5 or -1
    // becomes 0.
    if (chosen < 0 || chosen >= static_cast<int>(vehiclesToInst.size())) chosen = 0;
    VehicleController* v = VehicleRegistry::of(engine()).spawnPlayerVehicle(vehiclesToInst[static_cast<size_t>(chosen)],
                                                                            spawnPosition, kIdentityRotation, true, false);
    // A failed spawn leaves player as it was and skips the callback.
    if (!v) return;
    v->startEngine();
    player = &v->sceneObject();
    auto& pc = v->sceneObject().addComponent<PlayerController>();
    pc.carControllerRef = v;
    pc.GenerateTrafficAfterSeconds = 2.0f;
    if (auto* hits = v->sceneObject().getComponentInChildren<hitDetect>(true)) hits->dontDetect = true;
    // Called last, so the receiver finds the engine start already requested and the
    // PlayerController attached.
    if (onPlayerSpawned) onPlayerSpawned(*v);
}

void InfiniteModeManager::PauseGame() {
    m_paused = true;
    if (SceneObject* p = pausePanel.get()) p->setActive(true);
    engine().time().setTimeScale(0.0f);
}

void InfiniteModeManager::ResumeGame() {
    m_paused = false;
    engine().time().setTimeScale(1.0f);
    if (SceneObject* p = pausePanel.get()) p->setActive(false);
}

void InfiniteModeManager::RestartGame() { leave(sceneObject().scene().buildIndex()); }
void InfiniteModeManager::GoToMenu() { leave(MTS::MAINMENU_INDEX); }

void InfiniteModeManager::leave(int buildIndex) {
    // Repeated requests while the scene loads are ignored; m_leaving is not reset here.
    if (m_leaving) return;
    m_leaving = true;
    engine().time().setTimeScale(1.0f);
    if (SceneObject* l = loadingPanel.get()) l->setActive(true);
    engine().scenes().loadSceneAsync(buildIndex);
}

} // namespace hh
