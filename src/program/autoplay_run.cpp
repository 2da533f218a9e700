#include "program/autoplay_run.h"

#include "autoplay/bot_driver.h"
#include "gameplay/checkpoint.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/level.h"
#include "platform/app/headless_host.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "program/game_setup.h"
#include "progress/prefs_manager.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>

namespace hh {

namespace {
constexpr int kUsageError = 2;
}

int runAutoplay(const ProgramOptions& options) {
    auto content = std::make_shared<GameContent>(loadContent(contentDirFor(options)));
    const int levelCount = static_cast<int>(content->levels.size());
    const int level = options.level.value_or(0);
    if (level >= levelCount) {
        std::cerr << "heavyhaul: --level: there is no level " << level << " (levels 0 to " << levelCount - 1 << ")\n";
        return kUsageError;
    }
    const int vehicle = options.vehicle.value_or(0);
    if (vehicle >= static_cast<int>(content->vehicles.size())) {
        std::cerr << "heavyhaul: --vehicle: there is no vehicle " << vehicle << " (vehicles 0 to "
                  << content->vehicles.size() - 1 << ")\n";
        return kUsageError;
    }
    auto engine = createGameEngine(options);

    // Only what the menu would store for this choice.
    PrefsManager::SetSelectedLevel(level);
    PrefsManager::SetSelectedVehicle(vehicle);
    PrefsManager::SetFreeRoam(options.freeRoam);
    PrefsManager::SetMultiplayer(false);
    PrefsManager::SetInfiniteDrive(false);
    engine->runFrame(0.0f); // commit the choice like the menu's frame would

    engine->scenes().loadScene(1);
    if (options.autoplay) {
        SceneObject& botObj = engine->scenes().persistentScene().createObject("BotDriver");
        auto& bot = botObj.addComponent<BotDriver>();
        bot.content = content;
        bot.roads = std::make_shared<RoadGraph>(content->world);
    }

    const auto controller = [&]() { return engine->findObjectOfType<GameControllerScript>(); };
    std::ofstream trace;
    if (!options.trace.empty()) trace.open(options.trace);
    std::uint64_t frame = 0;
    const auto writeTrace = [&] {
        if (!trace || ++frame % 60 != 0) return;
        VehicleController* v = VehicleRegistry::of(*engine).playerVehicle();
        GameControllerScript* gc = controller();
        const Checkpoint* chain = gc && gc->level ? gc->level->checkpointManager.get() : nullptr;
        BotDriver* bot = engine->findObjectOfType<BotDriver>();
        nlohmann::json line{{"t", std::round(engine->time().time() * 10.0) / 10.0},
                            {"state", gc ? toString(gc->currentState) : "none"},
                            {"passed", chain ? chain->passed() : 0}};
        if (v) {
            const Vec3 p = v->transform().position();
            line["pos"] = {std::round(p.x * 10) / 10, std::round(p.y * 10) / 10, std::round(p.z * 10) / 10};
            line["yaw"] = std::round(v->transform().eulerAngles().y);
            line["kmh"] = std::round(v->speed() * 10) / 10;
            line["gear"] = v->gearLabel();
            line["in"] = {v->throttleInput(), v->brakeInput(), std::round(v->steerInput() * 100) / 100};
        }
        if (bot) line["bot"] = bot->describeState();
        trace << line.dump() << "\n";
    };
    std::string result = "timeout";
    HeadlessHost host(*engine);
    const HeadlessRun run = host.run(options.maxSeconds, options.maxSeconds * 3.0 + 60.0, [&] {
        writeTrace();
        GameControllerScript* gc = controller();
        if (!gc) return false;
        if (gc->currentState == GameState::isLevelClear) result = "cleared";
        if (gc->currentState == GameState::isGameOver) result = "failed";
        return result != "timeout";
    });

    GameControllerScript* gc = controller();
    const Level* played = gc ? gc->level.get() : nullptr;
    const Checkpoint* chain = played ? played->checkpointManager.get() : nullptr;
    nlohmann::json out{{"level", level},
                       {"mode", std::string(toString(played ? played->currentModeType : ModeType::Career))},
                       {"result", result},
                       {"game_seconds", std::round(run.gameSeconds * 100.0) / 100.0},
                       {"checkpoints_passed", chain ? chain->passed() : 0},
                       {"resets", gc ? gc->resets() : 0},
                       {"cash", PrefsManager::GetCash()},
                       {"score", PrefsManager::store().getInt("Score")}};
    if (options.freeRoam) out["level"] = "freeRoam";
    std::cout << out.dump() << std::endl;
    return 0;
}

} // namespace hh
