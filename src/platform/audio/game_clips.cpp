#include "platform/audio/game_clips.h"

#include "platform/audio/audio_clip.h"
#include "platform/core/assets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The clips as the build rendered them (tools/render_game_clips.cpp): an index of sample counts in the
// order of GameClips::kAll, then the samples, built into the program's read-only data as they are.
extern "C" {
extern const std::uint32_t hh_game_clip_index[];
extern const std::int16_t hh_game_clip_samples[];
extern const std::uint64_t hh_game_clip_bytes[2]; // of the index, of the samples
}

asm(".section .rodata\n"
    ".balign 16\n"
    ".global hh_game_clip_index\n"
    "hh_game_clip_index:\n"
    ".incbin \"" HH_GAME_CLIP_INDEX "\"\n"
    "hh_game_clip_index_end:\n"
    ".balign 16\n"
    ".global hh_game_clip_samples\n"
    "hh_game_clip_samples:\n"
    ".incbin \"" HH_GAME_CLIP_SAMPLES "\"\n"
    "hh_game_clip_samples_end:\n"
    ".balign 8\n"
    ".global hh_game_clip_bytes\n"
    "hh_game_clip_bytes:\n"
    ".quad hh_game_clip_index_end - hh_game_clip_index\n"
    ".quad hh_game_clip_samples_end - hh_game_clip_samples\n"
    ".previous\n");

namespace hh {

namespace {

using ClipTable = std::array<std::span<const std::int16_t>, GameClips::kAll.size()>;

/// Each clip's samples; all empty (silence, which the tests catch) if the built-in data does not fit the
/// list, which only a broken build can do.
const ClipTable& builtInClips() {
    static const ClipTable table = [] {
        ClipTable t{};
        if (hh_game_clip_bytes[0] != t.size() * sizeof(std::uint32_t)) return t;
        const std::size_t total = hh_game_clip_bytes[1] / sizeof(std::int16_t);
        std::size_t at = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const std::size_t n = hh_game_clip_index[i];
            if (n > total - at) return ClipTable{};
            t[i] = std::span<const std::int16_t>(hh_game_clip_samples + at, n);
            at += n;
        }
        return t;
    }();
    return table;
}

} // namespace

AudioClip* gameClip(Assets& assets, std::string_view name) {
    if (AudioClip* c = assets.find<AudioClip>(std::string(name))) return c;
    for (std::size_t i = 0; i < GameClips::kAll.size(); ++i) {
        if (GameClips::kAll[i] != name) continue;
        AudioClip& clip = assets.get<AudioClip>(std::string(name));
        clip.frequency = GameClips::kRate;
        clip.shareSamples(builtInClips()[i]);
        return &clip;
    }
    return nullptr;
}

void addGameClips(Assets& assets) {
    for (std::string_view name : GameClips::kAll)
        gameClip(assets, name);
}

} // namespace hh
