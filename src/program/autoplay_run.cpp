#include "program/autoplay_run.h"

#include "autoplay/bot_driver.h"
#include "gameplay/checkpoint.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/level.h"
#include "parking/parking_level_manager.h"
#include "platform/app/headless_host.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "program/game_setup.h"
#include "program/play_session.h"
#include "progress/prefs_manager.h"
#include "platform/core/json_io.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>

namespace hh {

namespace {

constexpr int kUsageError = 2;

/// One JSON line a second of what the player's vehicle does, for looking into how a level went.
class Trace {
public:
    explicit Trace(const std::string& path) {
        if (!path.empty()) m_out.open(path);
    }
    void frame(Engine& engine) {
        if (!m_out || ++m_frames % 60 != 0) return;
        GameControllerScript* gc = engine.findObjectOfType<GameControllerScript>();
        VehicleController* v = VehicleRegistry::of(engine).playerVehicle();
        const Checkpoint* chain = gc && gc->level ? gc->level->checkpointManager.get() : nullptr;
        nlohmann::json line{{"t", std::round(engine.time().time() * 10.0) / 10.0},
                            {"state", gc ? toString(gc->currentState) : "none"},
                            {"passed", chain ? chain->passed() : 0}};
        if (gc && gc->parkingLevelManager) line["hits"] = gc->parkingLevelManager->hits();
        if (v) {
            const Vec3 p = v->transform().position();
            line["pos"] = {std::round(p.x * 10) / 10, std::round(p.y * 10) / 10, std::round(p.z * 10) / 10};
            line["yaw"] = std::round(v->transform().eulerAngles().y);
            line["kmh"] = std::round(v->speed() * 10) / 10;
            line["gear"] = v->gearLabel();
            line["in"] = {v->throttleInput(), v->brakeInput(), std::round(v->steerInput() * 100) / 100};
        }
        if (BotDriver* bot = engine.findObjectOfType<BotDriver>()) line["bot"] = bot->describeState();
        m_out << writeJson(line) << "\n";
    }

private:
    std::ofstream m_out;
    std::uint64_t m_frames = 0;
};

} // namespace

int runAutoplay(const ProgramOptions& options) {
    auto content = std::make_shared<const GameContent>(loadContent(contentDirFor(options)));
    if (const std::string problem = checkChoice(options, *content); !problem.empty()) {
        std::cerr << "heavyhaul: " << problem << "\n";
        return kUsageError;
    }
    auto engine = createGameEngine(options);
    startSession(*engine, options, content);

    std::string result = "timeout";
    Trace trace(options.trace);
    HeadlessHost host(*engine);
    const HeadlessRun run = host.run(options.maxSeconds, options.maxSeconds * 3.0 + 60.0, [&] {
        trace.frame(*engine);
        GameControllerScript* gc = engine->findObjectOfType<GameControllerScript>();
        if (!gc) return false;
        if (gc->currentState == GameState::isLevelClear) result = "cleared";
        if (gc->currentState == GameState::isGameOver) result = "failed";
        return result != "timeout";
    });

    GameControllerScript* gc = engine->findObjectOfType<GameControllerScript>();
    const Level* played = gc ? gc->level.get() : nullptr;
    const Checkpoint* chain = played ? played->checkpointManager.get() : nullptr;
    nlohmann::json out{{"level", options.level.value_or(0)},
                       {"mode", std::string(toString(played ? played->currentModeType : ModeType::Career))},
                       {"result", result},
                       {"game_seconds", std::round(run.gameSeconds * 100.0) / 100.0},
                       {"checkpoints_passed", chain ? chain->passed() : 0},
                       {"resets", gc ? gc->resets() : 0},
                       {"hits", gc && gc->parkingLevelManager ? gc->parkingLevelManager->hits() : 0},
                       {"cash", PrefsManager::GetCash()},
                       {"score", PrefsManager::store().getInt("Score")}};
    if (options.freeRoam) out["level"] = "freeRoam";
    std::cout << writeJson(out) << std::endl;
    return 0;
}

} // namespace hh
