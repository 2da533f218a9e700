/*
 * Plays one portrait parking level without a window and prints the result as JSON, or prints the
 * list of those levels. A run checks the options before it builds the engine, starts the session,
 * then steps the host until the level's manager reports an outcome or time runs out. The end state
 * is read from the live scene afterwards, so the engine must outlast the run.
 */
#include "program/portrait_run.h"

#include "platform/app/headless_host.h"
#include "platform/core/engine.h"
#include "platform/core/json_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "portrait/portrait_areas.h"
#include "portrait/portrait_mode_health_controller.h"
#include "portrait/portrait_parking_levels_manager.h"
#include "program/game_setup.h"
#include "program/play_session.h"
#include "scenes/content.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>

namespace hh {

int runPortrait(const ProgramOptions& options) {
    auto content = std::make_shared<const GameContent>(loadContent(contentDirFor(options)));
    if (const std::string problem = checkChoice(options, *content); !problem.empty()) {
        std::cerr << "heavyhaul: " << problem << "\n";
        return 2;
    }
    if (!options.autoplay && !options.seconds) {
        std::cerr << "heavyhaul: --headless --portrait-level needs --autoplay or --seconds S\n";
        return 2;
    }
    auto engine = createGameEngine(options);
    startSession(*engine, options, content);
    // An explicit --seconds wins; otherwise the run is capped at 180 game seconds, so a
    // --max-seconds of 600 still gives 180, while 90 gives 90.
    const double limit = options.seconds ? *options.seconds : std::min(options.maxSeconds, 180.0);
    HeadlessHost host(*engine);
    std::string result = "timeout";
    // The second limit is real time: 180 game seconds allow 180 * 3 + 60 = 600 real ones.
    const HeadlessRun run = host.run(limit, limit * 3.0 + 60.0, [&] {
        auto* m = engine->findObjectOfType<PortraitParkingLevelsManager>();
        // Outcome 0 means undecided, and a manager that isn't there yet also keeps the run going.
        if (!m || m->outcome() == 0) return false;
        result = m->outcome() > 0 ? "cleared" : "failed";
        return true;
    });
    auto* m = engine->findObjectOfType<PortraitParkingLevelsManager>();
    int hearts = 0;
    // Without a manager, a vehicle or a health controller, hearts stays 0.
    if (VehicleController* v = m ? m->playerVehicle() : nullptr) {
        if (auto* h = v->getComponent<PortraitModeHealthController>()) hearts = h->heartsLeft();
    }
    nlohmann::json out{{"mode", "PortraitParking"},
                       {"level", *options.portraitLevel},
                       {"result", result},
                       {"hearts", hearts},
                       {"game_seconds", std::round(run.gameSeconds * 100.0) / 100.0}};
    std::cout << writeJson(out) << std::endl;
    // A failed level or a timeout also exits with 0; callers must read "result".
    return 0;
}

int printPortraitLevels(const ProgramOptions& options) {
    const GameContent content = loadContent(contentDirFor(options));
    nlohmann::json out = nlohmann::json::array();
    for (size_t i = 0; i < content.portraitLevels.size(); ++i) {
        out.push_back({{"index", i},
                       {"area", portraitAreaForLevel(static_cast<int>(i))},
                       {"obstacles", content.portraitLevels[i].obstacles.size()}});
    }
    std::cout << writeJson(out) << std::endl;
    return 0;
}

} // namespace hh
