/*
 * Hands the engine the prop, vehicle and infinite-drive templates first, then a builder for each
 * scene index. The content is moved into one shared, read-only object, and the builders that need
 * it each keep a share in their capture. It therefore lives as long as a builder does, and a
 * builder can run after this call has returned.
 */
#include "scenes/game_scenes.h"

#include "platform/core/engine.h"
#include "progress/game_types.h"
#include "scenes/content.h"
#include "scenes/gameplay_scene.h"
#include "scenes/infinite_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/parking_showcase_scene.h"
#include "scenes/police_chase_scene.h"
#include "scenes/zigzag_scene.h"
#include "scenes/portrait_scene.h"
#include "scenes/props.h"
#include "scenes/vehicle_templates.h"

#include <memory>

namespace hh {

void registerGameScenes(Engine& engine, GameContent content) {
    // The parameter is moved from here, so everything below has to read the content through
    // shared. Being const, it cannot be altered by one scene under another.
    auto shared = std::make_shared<const GameContent>(std::move(content));
    registerPropTemplates(engine);
    registerVehicleTemplates(engine, *shared);
    registerInfiniteTemplates(engine);
    auto& scenes = engine.scenes();
    scenes.registerScene(MTS::MAINMENU_INDEX, "MainMenu", [shared](Scene& s) { buildMenuScene(s, *shared); });
    scenes.registerScene(MTS::GAMESCENE_INDEX, "Gameplay", [shared](Scene& s) { buildGameplayScene(s, *shared); });
    scenes.registerScene(MTS::CITYTRAFFIC_INDEX, "Environment", [shared](Scene& s) { buildEnvironmentScene(s, *shared); });
    scenes.registerScene(kZigZagIndex, "ZigZag", [shared](Scene& s) { buildZigZagScene(s, *shared); });
    scenes.registerScene(kPoliceChaseIndex, "PoliceChase", [shared](Scene& s) { buildPoliceChaseScene(s, *shared); });
    scenes.registerScene(kParkingShowcaseIndex, "ParkingShowcase", [shared](Scene& s) { buildParkingShowcaseScene(s, *shared); });
    scenes.registerScene(MTS::INFINITEDRIVE_INDEX, "InfiniteDrive", [shared](Scene& s) { buildInfiniteScene(s, *shared); });
    scenes.registerScene(MTS::PORTRAIT_INDEX, "PortraitParking", [shared](Scene& s) { buildPortraitScene(s, *shared); });
    // Build indexes whose content comes later keep an empty scene, so loading them is harmless.
    const std::pair<int, const char*> others[] = {{MTS::MAINMENU_INDEX, "MainMenu"},
                                                  {MTS::INFINITEDRIVE_INDEX, "InfiniteDrive"},
                                                  {MTS::PORTRAIT_INDEX, "PortraitParking"}};
    for (const auto& [index, name] : others) {
        // An index gets the empty builder just when it has none yet, so a real builder registered
        // above stays in force.
        if (!scenes.hasScene(index)) scenes.registerScene(index, name, [](Scene&) {});
    }
}

} // namespace hh
