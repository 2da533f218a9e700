// Fuzzes the reader of world.json (see content_input.h).
#include "content_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return hh::fuzz::readContentWith(&hh::ContentTexts::world, data, size);
}
