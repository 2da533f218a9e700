/*
 * Checks the level and vehicle asked for against the content, then puts the engine into the scene
 * the options call for. startSession takes the first case that applies: portrait level, infinite
 * drive, extra mode, plain scene, and last a level of scene 1. For a portrait or normal level it
 * writes the preferences, runs a frame and only then loads the scene. checkChoice has to pass
 * first, because firstVehicleFor and startSession rely on its ranges when they index the content.
 */
#include "program/play_session.h"

#include "program/infinite_run.h"

#include "autoplay/bot_driver.h"
#include "autoplay/mission_bots.h"
#include "autoplay/portrait_bot.h"
#include "progress/game_types.h"
#include "platform/core/engine.h"
#include "program/mode_autoplay.h"
#include "progress/prefs_manager.h"

namespace hh {

// Returns the text of the first problem found, or an empty string. The range tests come before the
// level and vehicle are compared, since that comparison indexes both lists.
std::string checkChoice(const ProgramOptions& options, const GameContent& content) {
    const int levels = static_cast<int>(content.levels.size());
    const int vehicles = static_cast<int>(content.vehicles.size());
    if (options.level && *options.level >= levels)
        return "--level: there is no level " + std::to_string(*options.level) + " (levels 0 to " + std::to_string(levels - 1) + ")";
    const int portraitLevels = static_cast<int>(content.portraitLevels.size());
    if (options.portraitLevel && *options.portraitLevel >= portraitLevels)
        return "--portrait-level: there is no portrait level " + std::to_string(*options.portraitLevel) +
               (portraitLevels ? " (levels 0 to " + std::to_string(portraitLevels - 1) + ")" : " (the content has none)");
    if (options.portraitLevel && (options.level || options.freeRoam))
        return "--portrait-level cannot be played with --level or --free-roam";
    if (options.vehicle && *options.vehicle >= vehicles)
        return "--vehicle: there is no vehicle " + std::to_string(*options.vehicle) + " (vehicles 0 to " +
               std::to_string(vehicles - 1) + ")";
    // A level given without a vehicle needs no check here: startSession then picks one with
    // firstVehicleFor.
    if (options.vehicle && options.level) {
        const LevelEntry& level = content.levels[static_cast<size_t>(*options.level)];
        const VehicleEntry& vehicle = content.vehicles[static_cast<size_t>(*options.vehicle)];
        if (!level.playableWith(vehicle.id)) {
            std::string fits;
            for (size_t i = 0; i < content.vehicles.size(); ++i) {
                if (!level.playableWith(content.vehicles[i].id)) continue;
                fits += (fits.empty() ? "" : ", ") + std::to_string(i) + " (" + content.vehicles[i].name + ")";
            }
            const std::string what = level.mission == "none" ? "level" : level.mission + " mission";
            return "--vehicle: level " + std::to_string(*options.level) + " (" + level.name + ") is a " + what +
                   " that vehicle " + std::to_string(*options.vehicle) + " (" + vehicle.name +
                   ") cannot play; it is played with " + fits;
        }
    }
    return {};
}

// Gives the index of the first vehicle the level accepts: if only 2 and 4 fit, the result is 2. It
// is 0 without a level, and also when none fits.
int firstVehicleFor(const ProgramOptions& options, const GameContent& content) {
    if (!options.level) return 0;
    const LevelEntry& level = content.levels[static_cast<size_t>(*options.level)];
    for (size_t i = 0; i < content.vehicles.size(); ++i) {
        if (level.playableWith(content.vehicles[i].id)) return static_cast<int>(i);
    }
    return 0;
}

void startSession(Engine& engine, const ProgramOptions& options, const std::shared_ptr<const GameContent>& content) {
    if (options.portraitLevel) {
        // What the menu's portrait level picker and vehicle screen would store.
        PrefsManager::store().setInt("CurrentPortraitLevel", *options.portraitLevel);
        PrefsManager::SetSelectedVehicle(options.vehicle.value_or(0));
        engine.runFrame(0.0f);
        engine.scenes().loadScene(MTS::PORTRAIT_INDEX);
        if (options.autoplay) {
            // No frame has run since loadScene, unlike in startInfiniteSession, and the bot goes
            // into the persistent scene, not the active one.
            auto& bot = engine.scenes().persistentScene().createObject("PortraitBot").addComponent<PortraitBot>();
            bot.guide = content->portraitLevels[static_cast<size_t>(*options.portraitLevel)].guide;
        }
        return;
    }
    if (options.infinite) {
        startInfiniteSession(engine, options);
        return;
    }
    // A level or free roam wins over the mode's scene: --scene 7 with --level 2 plays level 2 in
    // scene 1.
    if (options.sceneGiven && isModeScene(options.scene) && !options.level && !options.freeRoam) {
        startModeSession(engine, options);
        return;
    }
    // Autoplay alone is enough to play a level: with no number given, level 0 is stored below.
    const bool playLevel = options.level || options.freeRoam || options.autoplay;
    if (!playLevel) {
        engine.scenes().loadScene(options.scene);
        return;
    }
    // Only what the menu would store for this choice.
    PrefsManager::SetSelectedLevel(options.level.value_or(0));
    PrefsManager::SetSelectedVehicle(options.vehicle.value_or(firstVehicleFor(options, *content)));
    // These flags are written even when false, because a true left in the save by an earlier run
    // would otherwise still hold.
    PrefsManager::SetFreeRoam(options.freeRoam);
    PrefsManager::SetMultiplayer(false);
    PrefsManager::SetInfiniteDrive(false);
    engine.runFrame(0.0f); // commits the choice, as the menu's frame would
    engine.scenes().loadScene(1);
    if (options.autoplay) {
        addLevelBot(engine, content);
    }
}

} // namespace hh
