/*
 * Shows a level's saved progress on its button and, on a press, hands the level to the menu and
 * stores the mode it belongs to. The menu reads the infinite-drive flag when the player confirms a
 * vehicle, so the flags have to be stored by then. A separate lookup turns a mission name into a
 * picture name.
 */
#include "menu/level_button.h"

#include "menu/main_menu_script.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "progress/prefs_manager.h"

namespace hh {

bool LevelButton::unlocked() const { return alwaysUnlocked || PrefsManager::GetLevelUnlocked(buildIndexOfLevel); }

void LevelButton::UpdateLocks() {
    const bool open = unlocked();
    if (Image* tick = tickImage.get()) tick->sceneObject().setActive(PrefsManager::GetLevelCompleted(buildIndexOfLevel));
    if (Button* b = theButton.get()) b->interactable = open;
    if (Image* lock = lockImage.get()) lock->sceneObject().setActive(!open);
}

void LevelButton::LevelClicked() {
    if (MainMenuScript* menu = _menuScript.get()) {
        // Set first, because levelScreenOption(0) stores selectedLevel and picks the garage's
        // vehicles by it.
        menu->selectedLevel = buildIndexOfLevel;
        menu->levelScreenOption(0);
    }
    // All three are cleared before one may be set, so a flag from an earlier press cannot linger.
    // A mode without a case below, such as EasyParking, leaves them all false.
    PrefsManager::SetInfiniteDrive(false);
    PrefsManager::SetMultiplayer(false);
    PrefsManager::SetFreeRoam(false);
    switch (modeType) {
    case ModeType::InfiniteDrive:
        PrefsManager::SetInfiniteDrive(true);
        PrefsManager::SetInfiniteDriveLocation(ModeTracksType);
        break;
    case ModeType::FreeRoam: PrefsManager::SetFreeRoam(true); break;
    case ModeType::Multiplayer: PrefsManager::SetMultiplayer(true); break;
    default: break;
    }
}

std::string missionIconSprite(const std::string& mission) {
    if (mission == "Trailer") return "trailer";
    if (mission == "CarTransporter" || mission == "CarTransporterTwo") return "car_transporter";
    if (mission == "Forklift") return "forklift";
    if (mission == "Crane") return "crane";
    if (mission == "FuelSharing" || mission == "Refuel") return "fuel_pump";
    if (mission == "FoodTruck") return "food_truck";
    if (mission == "CargoPlane") return "cargo_plane";
    return {};
}

} // namespace hh
