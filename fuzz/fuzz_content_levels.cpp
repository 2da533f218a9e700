// Fuzzes the reader of levels.json (see content_input.h).
#include "content_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return hh::fuzz::readContentWith(&hh::ContentTexts::levels, data, size);
}
