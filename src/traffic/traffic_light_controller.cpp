/*
 * Turns a comma-separated list of indexes into light networks to switch off, parsing the whole
 * text before the first one is touched.
 */
#include "traffic/traffic_light_controller.h"

#include "platform/core/scene_object.h"

#include <charconv>
#include <sstream>

namespace hh {

void TrafficLightController::CloseLights(const std::string& lightToClose) {
    std::vector<int> indexes;
    std::stringstream in(lightToClose);
    std::string piece;
    while (std::getline(in, piece, ',')) {
        const auto first = piece.find_first_not_of(" \t");
        const auto last = piece.find_last_not_of(" \t");
        if (first == std::string::npos) return;
        int v = 0;
        const char* b = piece.data() + first;
        const char* e = piece.data() + last + 1;
        auto [p, ec] = std::from_chars(b, e, v);
        // from_chars stops at the first character it cannot use, so the p != e test rejects "2x"
        // instead of taking it as 2. Returning here leaves the networks as they were, even for
        // good pieces read earlier.
        if (ec != std::errc() || p != e) return;
        indexes.push_back(v);
    }
    for (int i : indexes) {
        if (i < 0 || i >= static_cast<int>(allLights.size())) return;
        CloseLights(i);
    }
}

void TrafficLightController::CloseLights(int lightToClose) {
    if (lightToClose < 0 || lightToClose >= static_cast<int>(allLights.size())) return;
    if (TrafficLightNetwork* n = allLights[static_cast<size_t>(lightToClose)].get()) n->sceneObject().setActive(false);
}

} // namespace hh
