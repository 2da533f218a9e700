// Shared by the content fuzz targets: one content file comes from the fuzzer, the other two are the
// shipped world and vehicles and a one-level seed (the shipped level list would take most of each
// run), so every input reaches the reader of its file. The only error allowed is a
// ContentError; anything else (another exception, a crash, a sanitizer report) is a finding.
#pragma once

#include "scenes/content.h"
#include "scenes/content_reader.h"

#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <string>

namespace hh::fuzz {

inline const ContentTexts& shippedTexts() {
    static const ContentTexts texts = [] {
        const auto dir = defaultContentDir();
        ContentTexts t;
        t.world = JsonField::readFile(dir / "world.json", "world.json");
        t.levels = JsonField::readFile(std::filesystem::path(HH_SOURCE_DIR) / "fuzz/corpus/content_levels/career.json",
                                       "levels.json");
        t.vehicles = JsonField::readFile(dir / "vehicles.json", "vehicles.json");
        return t;
    }();
    return texts;
}

inline int readContentWith(std::string ContentTexts::*file, const std::uint8_t* data, std::size_t size) {
    ContentTexts texts = shippedTexts();
    texts.*file = std::string(reinterpret_cast<const char*>(data), size);
    try {
        const GameContent content = parseContent(texts, "fuzz");
        // What the scene builders rely on.
        if (content.levels.empty() || content.vehicles.empty()) __builtin_trap();
        for (const LevelEntry& l : content.levels)
            if (!content.world.inside(l.start.position)) __builtin_trap();
    } catch (const ContentError&) {
    }
    return 0;
}

} // namespace hh::fuzz
