/*
 * Gives the game's saved values typed accessors over the preference store. Nothing is cached here:
 * every getter reads the store and every setter writes to it, so code using the store directly
 * sees the same values. Flags are kept as the integers 0 and 1 through SetBool and GetBool, and
 * progress and cash are plain integers.
 */
#include "progress/prefs_manager.h"

#include "platform/prefs/preference_store.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace hh {

PreferenceStore& PrefsManager::store() { return engine().system<PreferenceStore>(); }

bool PrefsManager::SetBool(const std::string& name, bool value) { return store().setInt(name, value ? 1 : 0); }
// Only 1 counts as true; a missing key, or any other number, reads as false.
bool PrefsManager::GetBool(const std::string& name) { return store().getInt(name, 0) == 1; }
bool PrefsManager::GetBool(const std::string& name, bool defaultValue) {
    // The default goes in as 1 or 0 so that a missing key passes through the same comparison as a
    // stored one.
    return store().getInt(name, defaultValue ? 1 : 0) == 1;
}

bool PrefsManager::GetLevelUnlocked(int number) { return GetBool(levelUnlockedKey(number)); }
// The unlock and complete setters only write true; there is no call here to lock a level, mode or
// vehicle again.
void PrefsManager::SetLevelUnlock(int number) { SetBool(levelUnlockedKey(number), true); }
bool PrefsManager::GetLevelCompleted(int number) { return GetBool(levelCompletedKey(number)); }
void PrefsManager::SetLevelComplete(int number) { SetBool(levelCompletedKey(number), true); }
void PrefsManager::SetModeUnlock(int modeNo) { SetBool(modeUnlockedKey(modeNo), true); }
bool PrefsManager::GetUnlockedVehicle(int number) { return GetBool(vehicleKey(number)); }
void PrefsManager::SetUnlockedVehicle(int number) { SetBool(vehicleKey(number), true); }
int PrefsManager::GetSelectedVehicle() { return store().getInt("SelectedVehicle"); }
void PrefsManager::SetSelectedVehicle(int counter) { store().setInt("SelectedVehicle", counter); }
int PrefsManager::GetSelectedLevel() { return store().getInt("SelectedLevel"); }
void PrefsManager::SetSelectedLevel(int number) { store().setInt("SelectedLevel", number); }
bool PrefsManager::IsMultiplayer() { return GetBool("Multiplayer"); }
// Multiplayer, FreeRoam and InfiniteDrive are independent flags: setting one does not clear the
// others, so a caller that switches modes has to reset them itself.
void PrefsManager::SetMultiplayer(bool value) { SetBool("Multiplayer", value); }
bool PrefsManager::IsFreeRoam() { return GetBool("FreeRoam"); }
void PrefsManager::SetFreeRoam(bool value) { SetBool("FreeRoam", value); }
bool PrefsManager::GetInfiniteDrive() { return GetBool("InfiniteDrive"); }
void PrefsManager::SetInfiniteDrive(bool value) { SetBool("InfiniteDrive", value); }

std::string PrefsManager::GetInfiniteDriveLocation() {
    // A stored name is returned unchecked; tracksTypeFromString gives nullopt if it matches no
    // track.
    if (store().hasKey("InfiniteDriveLocation")) return store().getString("InfiniteDriveLocation");
    return std::string(toString(InfinteModeTracksType::Desert));
}

void PrefsManager::SetInfiniteDriveLocation(InfinteModeTracksType modeTracksType) {
    store().setString("InfiniteDriveLocation", std::string(toString(modeTracksType)));
}

// Sound and music count as on until the player has stored a choice.
bool PrefsManager::GetSound() { return GetBool("Sound", true); }
void PrefsManager::SetSound(bool v) { SetBool("Sound", v); }
bool PrefsManager::GetMusic() { return GetBool("Music", true); }
void PrefsManager::SetMusic(bool v) { SetBool("Music", v); }
int PrefsManager::GetTotalLevelsCleared() { return store().getInt("LevelsCleared"); }
namespace {
// Sums stop at the limits of the stored int instead of wrapping round to the other sign.
std::int32_t saturatingSum(std::int32_t a, int b) {
    // The sum is made in 64 bits because overflowing a signed int is undefined: 2147483000 + 1000
    // = 2147484000 fits there and is then clamped to 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
} // namespace

void PrefsManager::IncreaseScore(int v) { store().setInt("Score", saturatingSum(store().getInt("Score"), v)); }
// A negative v takes cash away, and nothing stops at zero: 100 with -150 stores -50, so a caller
// that spends must check GetCash first.
void PrefsManager::IncreaseCash(int v) { store().setInt("Cash", saturatingSum(store().getInt("Cash"), v)); }
int PrefsManager::GetCash() { return store().getInt("Cash"); }
std::string PrefsManager::GetCashString() { return std::to_string(GetCash()); }

} // namespace hh
