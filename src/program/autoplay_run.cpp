#include "program/autoplay_run.h"

#include "autoplay/bot_driver.h"
#include "autoplay/town_traffic_view.h"
#include "gameplay/checkpoint.h"
#include "gameplay/game_controller_script.h"
#include "gameplay/level.h"
#include "missions/mission_progress.h"
#include "parking/parking_level_manager.h"
#include "platform/app/headless_host.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "program/game_setup.h"
#include "program/play_session.h"
#include "progress/prefs_manager.h"
#include "traffic/spline_traffic_ai.h"
#include "traffic/traffic_controller.h"
#include "traffic/traffic_light_system.h"
#include "platform/core/json_io.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace hh {

namespace {

constexpr int kUsageError = 2;

namespace fs = std::filesystem;

/// The path with symbolic links, "." and ".." resolved as far as it exists, without a trailing "/".
fs::path resolved(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
    if (ec) r = fs::absolute(p, ec).lexically_normal();
    if (r.filename().empty()) r = r.parent_path();
    return r;
}

bool isInside(const fs::path& p, const fs::path& folder) {
    const auto [f, _] = std::mismatch(folder.begin(), folder.end(), p.begin(), p.end());
    return f == folder.end();
}

/// Why the trace may not be written to `path`, or empty when it may: the save-data and content folders
/// belong to the game, and a trace written over one of their files (the save itself, through a link
/// or not) would destroy it.
std::string traceProblem(const fs::path& path, const ProgramOptions& options) {
    const fs::path target = resolved(path);
    const std::pair<const char*, fs::path> owned[] = {{"save-data", dataDirFor(options)},
                                                      {"content", contentDirFor(options)}};
    for (const auto& [what, folder] : owned) {
        const fs::path dir = resolved(folder);
        bool ownFile = isInside(target, dir);
        std::error_code ec;
        if (!ownFile && fs::is_regular_file(target, ec)) {
            // Another name (a hard link) for one of the folder's files.
            for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                std::error_code same;
                if (fs::equivalent(it->path(), target, same)) {
                    ownFile = true;
                    break;
                }
            }
        }
        if (ownFile)
            return "--trace: " + path.string() + " is in the game's " + what + " folder " + dir.string() +
                   ", whose files it would overwrite; write the trace elsewhere";
    }
    return {};
}

/// One JSON line a second of what the player's vehicle does, for looking into how a level went.
class Trace {
public:
    /// Opens (and empties) the file; the reason it cannot, or empty.
    std::string open(const std::string& path) {
        m_path = path;
        errno = 0;
        m_out.open(path, std::ios::out | std::ios::trunc);
        if (m_out) return {};
        const std::string why = errno ? std::generic_category().message(errno) : "it cannot be opened";
        return "--trace: cannot write " + path + " (" + why + ")";
    }
    /// The reason the trace was not written whole, or empty.
    std::string close() {
        if (m_path.empty()) return {};
        m_out.close();
        return m_out ? std::string() : "--trace: writing " + m_path + " failed; the trace is incomplete";
    }

    void frame(Engine& engine) {
        if (!m_out.is_open() || !m_out || ++m_frames % 60 != 0) return;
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
    std::string m_path;
    std::ofstream m_out;
    std::uint64_t m_frames = 0;
};

/// Watches the town's traffic while a level is played: the most live cars at once, contacts of the
/// player's vehicle with traffic cars, and red lights it drove past.
class TrafficWatch {
public:
    void frame(Engine& engine) {
        if (!m_view.refresh(engine)) return;
        TrafficController* tc = m_view.traffic();
        if (!tc) return;
        m_maxCars = std::max(m_maxCars, tc->activeCars());
        const VehicleController* v = VehicleRegistry::of(engine).playerVehicle();
        if (!v) return;
        if (m_noseFor != v) {
            m_nose = TownTrafficView::noseOf(*v);
            m_noseFor = v;
        }
        const Vec3 fwd = v->transform().forward();
        const Vec3 nose = v->transform().position() + fwd * m_nose;
        for (auto& line : m_view.stopLines()) {
            const SceneObject* vol = line.volume.get();
            const TrafficLightSystem* light = line.light.get();
            if (!vol || !light) continue;
            const Vec3 facing = vol->transform().forward();
            const Vec3 d = nose - vol->transform().position();
            // Ahead of the line is on the side the volume faces; the lane is the volume's width.
            const float along = glm::dot(d, facing);
            const float across = std::abs(glm::dot(d, vol->transform().right()));
            const bool approaching = glm::dot(fwd, facing) < -0.7f;
            if (approaching && across < line.halfWidth + 1.0f && line.lastAlong > 0.0f && along <= 0.0f && light->redLightBool)
                ++m_redRun;
            line.lastAlong = approaching && across < line.halfWidth + 1.0f ? along : -1.0f;
        }
    }
    int maxCars() const { return m_maxCars; }
    int redLightsRun() const { return m_redRun; }
    int hits() const {
        int n = 0;
        if (TrafficController* tc = m_view.traffic()) {
            for (const auto& car : tc->AllVehicles) n += car ? car->playerContacts() : 0;
        }
        return n;
    }

private:
    TownTrafficView m_view;
    const VehicleController* m_noseFor = nullptr;
    float m_nose = 6.0f;
    int m_maxCars = 0;
    int m_redRun = 0;
};

} // namespace

int runAutoplay(const ProgramOptions& options) {
    auto content = std::make_shared<const GameContent>(loadContent(contentDirFor(options)));
    if (const std::string problem = checkChoice(options, *content); !problem.empty()) {
        std::cerr << "heavyhaul: " << problem << "\n";
        return kUsageError;
    }
    // The trace is checked and opened before anything is played or the save is opened.
    Trace trace;
    if (!options.trace.empty()) {
        std::string problem = traceProblem(options.trace, options);
        if (problem.empty()) problem = trace.open(options.trace);
        if (!problem.empty()) {
            std::cerr << "heavyhaul: " << problem << "\n";
            return kUsageError;
        }
    }
    auto engine = createGameEngine(options);
    startSession(*engine, options, content);

    std::string result = "timeout";
    // --seconds bounds any level run; without it an autoplay gives up after --max-seconds.
    const double limit = options.seconds ? *options.seconds : options.maxSeconds;
    HeadlessHost host(*engine);
    TrafficWatch traffic;
    const HeadlessRun run = host.run(limit, limit * 3.0 + 60.0, [&] {
        trace.frame(*engine);
        traffic.frame(*engine);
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
                       {"score", PrefsManager::store().getInt("Score")},
                       {"traffic_cars", traffic.maxCars()},
                       {"traffic_hits", traffic.hits()},
                       {"red_lights_run", traffic.redLightsRun()}};
    const MissionProgress* mission = played ? played->getComponent<MissionProgress>() : nullptr;
    out["mission"] = mission ? mission->kind : "none";
    out["mission_steps"] = mission ? mission->steps() : "0/0";
    if (options.freeRoam) out["level"] = "freeRoam";
    std::cout << writeJson(out) << std::endl;
    if (const std::string problem = trace.close(); !problem.empty()) {
        std::cerr << "heavyhaul: " << problem << "\n";
        return 1;
    }
    return 0;
}

} // namespace hh
