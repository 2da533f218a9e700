// Fuzzes the reading of remote-config.json: a bad file is a JsonReadError, and every value read can
// be written out again.
#include "platform/analytics/local_analytics.h"
#include "platform/core/json_io.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto values = hh::LocalAnalytics::parseRemoteValues(std::string_view(reinterpret_cast<const char*>(data), size));
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, value] : values) out[key] = value;
        (void)hh::writeJson(out);
    } catch (const hh::JsonReadError&) {
    }
    return 0;
}
