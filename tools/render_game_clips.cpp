// Build step: renders every game clip once and writes two files the game builds in (game_clips.cpp):
//   INDEX    one little-endian uint32 per clip of GameClips::kAll, in that order: its sample count
//   SAMPLES  the clips' mono 16-bit samples one after the other, in the same order
// render_game_clips INDEX SAMPLES
#include "platform/audio/clip_synth.h"
#include "platform/audio/game_clips.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
    static_assert(std::endian::native == std::endian::little, "the clip files are read back as they are written");
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_game_clips INDEX SAMPLES\n");
        return 2;
    }
    std::vector<std::uint32_t> index;
    std::vector<std::int16_t> samples;
    for (std::string_view name : hh::GameClips::kAll) {
        const std::vector<std::int16_t> clip = hh::synthesizeGameClip(name);
        if (clip.empty()) {
            std::fprintf(stderr, "render_game_clips: no recipe for the clip %.*s\n", static_cast<int>(name.size()),
                         name.data());
            return 1;
        }
        index.push_back(static_cast<std::uint32_t>(clip.size()));
        samples.insert(samples.end(), clip.begin(), clip.end());
    }
    const auto write = [](const char* path, const void* data, std::size_t bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
        out.close();
        if (!out) std::fprintf(stderr, "render_game_clips: cannot write %s\n", path);
        return static_cast<bool>(out);
    };
    const bool ok = write(argv[1], index.data(), index.size() * sizeof(std::uint32_t)) &&
                    write(argv[2], samples.data(), samples.size() * sizeof(std::int16_t));
    return ok ? 0 : 1;
}
