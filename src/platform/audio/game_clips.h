// The game's sounds, made by code (no sound files): rendered once at build time (clip_synth.cpp) and
// built into the program. Each is an AudioClip data asset under the name below, put in the assets the
// first time it is asked for (scene builders ask while building); it plays the built-in samples, so
// asking costs nothing and every engine of the process shares them.
#pragma once

#include <array>
#include <string_view>

namespace hh {

class Assets;

namespace GameClips {
/// Samples per second of every game clip.
inline constexpr int kRate = 22050;

inline constexpr std::string_view kHorn = "Horn";                       // two-tone horn, 0.8 s
inline constexpr std::string_view kIndicatorTick = "IndicatorTick";     // tick and tock, loops every 0.6 s
inline constexpr std::string_view kCheckpointChime = "CheckpointChime"; // two rising bell notes
inline constexpr std::string_view kParkingChime = "ParkingChime";       // three soft rising notes
inline constexpr std::string_view kWinJingle = "WinJingle";             // arpeggio and chord, 2 s
inline constexpr std::string_view kBackgroundMusic = "BackgroundMusic"; // calm 16 s loop
inline constexpr std::string_view kBrakeHiss = "BrakeHiss";             // air-brake release
inline constexpr std::string_view kReverseBeeper = "ReverseBeeper";     // 1 kHz beep, loops every 1 s
inline constexpr std::string_view kEngineHum = "EngineHum";             // diesel idle, loops every 1 s; pitched by revs
inline constexpr std::string_view kButtonClick = "ButtonClick";         // short interface click
inline constexpr std::string_view kLightsSwitch = "LightsSwitch";       // two-part switch click
inline constexpr std::string_view kCelebration = "Celebration";         // fanfare with sparkles

inline constexpr std::array<std::string_view, 12> kAll{kHorn,      kIndicatorTick,   kCheckpointChime, kParkingChime,
                                                       kWinJingle, kBackgroundMusic, kBrakeHiss,       kReverseBeeper,
                                                       kEngineHum, kButtonClick,     kLightsSwitch,    kCelebration};
/// The clips that are made to loop seamlessly.
inline constexpr std::array<std::string_view, 4> kLoops{kIndicatorTick, kBackgroundMusic, kReverseBeeper, kEngineHum};
} // namespace GameClips

class AudioClip;

/// The game clip of this name, put in `assets` now if it is not there yet; null for a name not in GameClips.
AudioClip* gameClip(Assets& assets, std::string_view name);
/// Puts every clip of GameClips that is not in `assets` yet there.
void addGameClips(Assets& assets);

} // namespace hh
