// Typed access to the game's progress, selection and settings keys in the preference store.
// Booleans are stored as 1 and 0 and read as true only for exactly 1.
#pragma once

#include "platform/prefs/preference_store.h"
#include "progress/game_types.h"

#include <string>

namespace hh {

class PrefsManager {
public:
    /// The running engine's store.
    static PreferenceStore& store();

    static bool GetLevelUnlocked(int number);
    static void SetLevelUnlock(int number);
    static bool GetLevelCompleted(int number);
    static void SetLevelComplete(int number);
    static void SetModeUnlock(int modeNo);
    static bool GetUnlockedVehicle(int number);
    static void SetUnlockedVehicle(int number);
    static int GetSelectedVehicle();
    static void SetSelectedVehicle(int counter);
    static int GetSelectedLevel();
    static void SetSelectedLevel(int number);
    static bool IsMultiplayer();
    static void SetMultiplayer(bool value);
    static bool IsFreeRoam();
    static void SetFreeRoam(bool value);
    static bool GetInfiniteDrive();
    static void SetInfiniteDrive(bool value);
    static std::string GetInfiniteDriveLocation();
    static void SetInfiniteDriveLocation(InfinteModeTracksType modeTracksType);
    /// On while no setting is stored yet, as the menu stores it on its first start (a level started
    /// straight from the command line on a fresh save has sound and music).
    static bool GetSound();
    static void SetSound(bool v);
    static bool GetMusic();
    static void SetMusic(bool v);
    static int GetTotalLevelsCleared();
    static void IncreaseScore(int v);
    static void IncreaseCash(int v);
    static int GetCash();
    static std::string GetCashString();
    /// Returns false when the store could not keep the value (the failure is not passed on).
    static bool SetBool(const std::string& name, bool value);
    static bool GetBool(const std::string& name);
    static bool GetBool(const std::string& name, bool defaultValue);

    // Key patterns.
    static std::string levelUnlockedKey(int n) { return "Level_" + std::to_string(n) + "_Unlocked"; }
    static std::string levelCompletedKey(int n) { return "Level_" + std::to_string(n) + "_Completed"; }
    static std::string modeUnlockedKey(int n) { return "Mode_" + std::to_string(n) + "_Unlocked"; }
    static std::string vehicleKey(int n) { return "Vehicle " + std::to_string(n); }
};

} // namespace hh
