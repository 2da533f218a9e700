#include "scenes/game_scenes.h"

#include "platform/core/engine.h"
#include "progress/game_types.h"
#include "scenes/content.h"

namespace hh {

void registerGameScenes(Engine& engine, GameContent /*content*/) {
    auto& scenes = engine.scenes();
    // Every build index the game loads; each gets its builder as its content is made.
    const std::pair<int, const char*> indexes[] = {{MTS::MAINMENU_INDEX, "MainMenu"},
                                                   {MTS::GAMESCENE_INDEX, "Gameplay"},
                                                   {MTS::CITYTRAFFIC_INDEX, "Environment"},
                                                   {MTS::INFINITEDRIVE_INDEX, "InfiniteDrive"},
                                                   {MTS::PORTRAIT_INDEX, "PortraitParking"},
                                                   {6, "ZigZag"},
                                                   {7, "PoliceChase"},
                                                   {8, "ParkingShowcase"}};
    for (const auto& [index, name] : indexes) {
        if (!scenes.hasScene(index)) scenes.registerScene(index, name, [](Scene&) {});
    }
}

} // namespace hh
