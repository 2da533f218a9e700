// The README's key table against the gameplay scene: every key it lists is bound, every key the
// interface binds is listed, and the keys whose rows say what they do do it.
#include "fixtures/game_fixture.h"
#include "platform/input/action_map.h"
#include "platform/ui/key_binding.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace hh::test {
namespace {

/// The keys of the README's key table (its first column), as Input names them.
std::set<std::string> readmeKeys() {
    std::ifstream in(std::filesystem::path(HH_SOURCE_DIR) / "README.md");
    std::set<std::string> keys;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| Key (default) | Pad | Action |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.empty() || line[0] != '|') break;
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        std::istringstream words(cell);
        for (std::string w; words >> w;) {
            if (!w.empty() && w.back() == ',') w.pop_back();
            if (w == "/" || w == "---" || w.empty()) continue;
            keys.insert(w == "Enter" ? "Return" : w);
        }
    }
    return keys;
}

class KeyTableTest : public GameTest {};

TEST_F(KeyTableTest, EveryKeyOfTheReadmeTableIsBoundAndEveryBoundKeyIsInTheTable) {
    const std::set<std::string> documented = readmeKeys();
    ASSERT_GT(documented.size(), 20u);
    playLevel(6);
    runUntilPlaying();
    std::set<std::string> bound;
    const auto addKey = [&](const std::string& k) {
        if (!k.empty() && k.rfind("Pad", 0) != 0) bound.insert(k);
    };
    // The player's actions with their default keys (the vehicle's input panel reads the driving ones)...
    for (const ActionBinding& b : ActionMap::defaults()) {
        addKey(b.key);
        addKey(b.altKey);
    }
    // ...and the keys the interface binds beside them.
    for (const KeyBinding* b : engine->findObjectsOfType<KeyBinding>(true))
        for (const std::string& k : b->keys) addKey(k);
    for (const std::string& k : documented) EXPECT_TRUE(bound.count(k)) << k << " is in the README but not bound";
    for (const std::string& k : bound) EXPECT_TRUE(documented.count(k)) << k << " is bound but not in the README";
}

TEST_F(KeyTableTest, TheEngineKeyStartsTheEngineAndPressingItAgainDoesNotStopIt) {
    GameControllerScript& gc = playLevel(6);
    runUntilPlaying();
    VehicleController& v = *VehicleRegistry::of(*engine).playerVehicle();
    for (int press = 0; press < 2; ++press) {
        engine->input().setKey("I", true);
        runFrames(1);
        engine->input().setKey("I", false);
        runSeconds(3.0);
        EXPECT_TRUE(gc.engineStarted());
        EXPECT_TRUE(v.engineRunning() || v.engineStarting()) << "press " << press + 1;
    }
}

} // namespace
} // namespace hh::test
