/*
 * Converts the shared enumerations to their names and back through constant tables. An
 * enumerator's number is its index in the table, so both directions rest on the tables keeping the
 * order of the enums in the header. The toString names also go into preference keys and values, so
 * changing one leaves data saved under the old spelling unread.
 */
#include "progress/game_types.h"

#include <array>

namespace hh {

namespace {
// Insert or reorder here only together with ModeType and kModeTitles.
constexpr std::array<std::string_view, 6> kModes{"EasyParking", "Career", "HardParking",
                                                 "InfiniteDrive", "FreeRoam", "Multiplayer"};
// For display only; modeTypeFromString does not accept these, so "Easy Parking" with its blank
// gives nullopt.
constexpr std::array<std::string_view, 6> kModeTitles{"Easy Parking", "Career", "Hard Parking",
                                                      "Infinite Drive", "Free Roam", "Multiplayer"};
constexpr std::array<std::string_view, 12> kLocations{"MainMenu",         "LevelPause",      "LevelFail",
                                                      "LevelClear",       "MenuReward",      "MenuVehUnlockReward",
                                                      "LevelClearReward", "LevelSkipReward", "RewindReward",
                                                      "CloseAd",          "MenuTestDrive",   "MREC"};
constexpr std::array<std::string_view, 3> kAdTypes{"Interstitial", "Reward", "MREC"};
constexpr std::array<std::string_view, 4> kTracks{"Desert", "Forest", "City", "Snow"};

template <class E, size_t N>
std::string_view nameOf(E e, const std::array<std::string_view, N>& names) {
    // The cast to an unsigned type turns a negative value into a huge one, so the single i < N
    // test covers both ends.
    const auto i = static_cast<size_t>(e);
    return i < N ? names[i] : std::string_view("Unknown");
}
template <class E, size_t N>
std::optional<E> parse(std::string_view s, const std::array<std::string_view, N>& names) {
    for (size_t i = 0; i < N; ++i) {
        // Exact, case-sensitive match: "City" is at index 2 and gives City, "city" gives nullopt.
        if (names[i] == s) return static_cast<E>(i);
    }
    return std::nullopt;
}
} // namespace

std::string_view toString(ModeType m) { return nameOf(m, kModes); }
std::string_view displayName(ModeType m) { return nameOf(m, kModeTitles); }
std::string_view toString(AdLocation l) { return nameOf(l, kLocations); }
std::string_view toString(AdType t) { return nameOf(t, kAdTypes); }
std::string_view toString(InfinteModeTracksType t) { return nameOf(t, kTracks); }
std::optional<ModeType> modeTypeFromString(std::string_view name) { return parse<ModeType>(name, kModes); }
std::optional<InfinteModeTracksType> tracksTypeFromString(std::string_view name) {
    return parse<InfinteModeTracksType>(name, kTracks);
}

} // namespace hh
