// Enumerations shared by the whole game: modes, ad placements and formats, infinite-drive environments,
// scene build indexes. Their names appear in preference keys and analytics events.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hh {

enum class ModeType { EasyParking = 0, Career = 1, HardParking = 2, InfiniteDrive = 3, FreeRoam = 4, Multiplayer = 5 };
enum class AdLocation {
    MainMenu = 0,
    LevelPause = 1,
    LevelFail = 2,
    LevelClear = 3,
    MenuReward = 4,
    MenuVehUnlockReward = 5,
    LevelClearReward = 6,
    LevelSkipReward = 7,
    RewindReward = 8,
    CloseAd = 9,
    MenuTestDrive = 10,
    MREC = 11
};
enum class AdType { Interstitial = 0, Reward = 1, MREC = 2 };
enum class InfinteModeTracksType { Desert = 0, Forest = 1, City = 2, Snow = 3 };

/// Scene build indexes and banner positions.
struct MTS {
    static constexpr int MAINMENU_INDEX = 0;
    static constexpr int GAMESCENE_INDEX = 1;
    static constexpr int CITYTRAFFIC_INDEX = 2;
    static constexpr int INFINITEDRIVE_INDEX = 3;
    static constexpr int PORTRAIT_INDEX = 5;
    static constexpr int ADPOSITION_TOP = 1;
    static constexpr int ADPOSITION_BOTTOM = 2;
};

std::string_view toString(ModeType m);
/// A mode's name as players read it ("Easy Parking").
std::string_view displayName(ModeType m);
std::string_view toString(AdLocation l);
std::string_view toString(AdType t);
std::string_view toString(InfinteModeTracksType t);
std::optional<ModeType> modeTypeFromString(std::string_view name);
std::optional<InfinteModeTracksType> tracksTypeFromString(std::string_view name);

} // namespace hh
