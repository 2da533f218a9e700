/*
 * Loads an extra mode's scene, gives the bot a goal function suited to that mode and, for a
 * headless run, prints how it went as JSON. startModeSession stores the vehicle, loads the scene
 * and attaches the bot; goalFor builds the function the bot holds, which reads the mode's current
 * state at each call. runModeAutoplay steps the engine through the host and copies figures out of
 * the mode every frame, because the showcase ends in another scene, where the mode can no longer
 * be counted on.
 */
#include "program/mode_autoplay.h"

#include "autoplay/mode_bot.h"
#include "platform/app/headless_host.h"
#include "platform/core/engine.h"
#include "platform/core/json_io.h"
#include "platform/core/transform.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "program/game_setup.h"
#include "program/play_session.h"
#include "progress/prefs_manager.h"
#include "scenes/parking_showcase_scene.h"
#include "scenes/police_chase_scene.h"
#include "scenes/zigzag_scene.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>

namespace hh {

bool isModeScene(int buildIndex) {
    return buildIndex == kZigZagIndex || buildIndex == kPoliceChaseIndex || buildIndex == kParkingShowcaseIndex;
}

namespace {

constexpr int kUsageError = 2;

/// The bot's goal in each mode: the next gate, or the fleeing car's trail.
std::function<std::optional<BotGoal>()> goalFor(ExtraModeController& mode) {
    Ref<ExtraModeController> m(mode);
    if (auto* zz = dynamic_cast<ZigZagMode*>(&mode)) {
        Ref<ZigZagMode> z(*zz);
        return [z]() -> std::optional<BotGoal> {
            const ZigZagMode* zm = z.get();
            // There is no goal once play has stopped or the last gate is behind: with 5 gates
            // nextGate() is then 5, which would index past the end.
            if (!zm || zm->state() != ExtraModeState::Playing || zm->nextGate() >= static_cast<int>(zm->gates.size()))
                return std::nullopt;
            // Through the middle of the gate, square to it: a point a little beyond its line.
            return BotGoal{zm->gates[static_cast<size_t>(zm->nextGate())].center + Vec3(0.0f, 0.0f, 3.0f), 7.0f};
        };
    }
    if (auto* pc = dynamic_cast<PoliceChaseMode*>(&mode)) {
        Ref<PoliceChaseMode> p(*pc);
        return [p]() -> std::optional<BotGoal> {
            const PoliceChaseMode* pm = p.get();
            if (!pm || pm->state() != ExtraModeState::Playing) return std::nullopt;
            const VehicleController* v = pm->player.get();
            const float speed = v ? v->speed() / 3.6f : 0.0f;
            // With fleeSpeed 10, a gap of 30 gives 10 + 0.25 * 10 = 12.5, a gap of 20 gives 10,
            // and at 60 the sum of 20 is cut to 15.
            const float gap = pm->gap();
            // Close the gap to about 20 m and hold it there.
            const float wanted = std::clamp(pm->fleeSpeed + 0.25f * (gap - 20.0f), 0.0f, 15.0f);
            // The argument grows with speed: 6 at standstill, 11 at 36 km/h, which is 10 m/s.
            const Vec3 aim = pm->trailPoint(6.0f + speed * 0.5f);
            // Slow in the corners, whatever the gap: a heavy vehicle that cuts one hits the kerb.
            const float limit = pm->trailSpeedLimit() + 1.0f;
            // Below a gap of 12 the speed is capped at 4, and the corner limit is applied last so
            // that it wins over both. With fleeSpeed 10 and a gap of 10, wanted is 7.5 and becomes
            // 4, or less if limit is lower.
            return BotGoal{aim, std::min(gap < 12.0f ? std::min(wanted, 4.0f) : wanted, limit)};
        };
    }
    return {};
}

} // namespace

ExtraModeController* startModeSession(Engine& engine, const ProgramOptions& options) {
    if (options.vehicle) {
        PrefsManager::SetSelectedVehicle(*options.vehicle);
        engine.runFrame(0.0f); // commits the choice, as the menu's frame would
    }
    engine.scenes().loadScene(options.scene);
    engine.runFrame(0.0f); // starts the scene's components: the player's vehicle is spawned
    ExtraModeController* mode = engine.findObjectOfType<ExtraModeController>();
    if (!mode || !options.autoplay) return mode;
    if (auto goal = goalFor(*mode)) {
        auto& bot = engine.scenes().activeScene()->createObject("ModeBot").addComponent<ModeBot>();
        bot.controls = engine.findObjectOfType<VehicleInputPanel>();
        bot.goal = std::move(goal);
    }
    return mode;
}

int runModeAutoplay(const ProgramOptions& options) {
    auto content = std::make_shared<const GameContent>(loadContent(contentDirFor(options)));
    if (const std::string problem = checkChoice(options, *content); !problem.empty()) {
        std::cerr << "heavyhaul: " << problem << "\n";
        return kUsageError;
    }
    auto engine = createGameEngine(options);
    ExtraModeController* mode = startModeSession(*engine, options);
    if (!mode) {
        std::cerr << "heavyhaul: --scene " << options.scene << " has no mode for the bot to play\n";
        return kUsageError;
    }
    // The name is copied now because the mode may be gone when the JSON is written.
    const std::string name = mode->modeName;
    Ref<ExtraModeController> modeRef(*mode);

    std::string result = "timeout";
    nlohmann::json details = nlohmann::json::object();
    // Overwrites the same keys at each call, so details ends up with the last values seen while
    // the mode was there; once it is gone, the early return keeps them.
    const auto record = [&] {
        ExtraModeController* m = modeRef.get();
        if (!m) return;
        details["game_seconds"] = std::round(m->playedSeconds() * 100.0) / 100.0;
        if (const auto* zz = dynamic_cast<const ZigZagMode*>(m)) {
            details["gates_passed"] = zz->nextGate();
            details["gates"] = zz->gates.size();
            if (auto best = ZigZagMode::bestTime()) details["best_time"] = std::round(*best * 100.0) / 100.0;
        } else if (const auto* pc = dynamic_cast<const PoliceChaseMode*>(m)) {
            details["distance"] = std::round(pc->gap() * 10.0) / 10.0;
            details["route_m"] = std::round(pc->route.length());
        } else if (const auto* ps = dynamic_cast<const ParkingShowcase*>(m)) {
            details["courses_shown"] = ps->shown() + 1;
            details["courses"] = ps->courses.size();
        }
    };
    const double limit = options.seconds ? *options.seconds : options.maxSeconds;
    HeadlessHost host(*engine);
    host.run(limit, limit * 3.0 + 60.0, [&] {
        if (ExtraModeController* m = modeRef.get()) {
            record();
            if (m->state() == ExtraModeState::Cleared) result = "cleared";
            if (m->state() == ExtraModeState::Failed) result = "failed";
        }
        const Scene* active = engine->scenes().activeScene();
        // The showcase ends on the menu, once every course has been shown; the other modes end with
        // their result.
        if (options.scene == kParkingShowcaseIndex) {
            const bool onMenu = active && active->buildIndex() == 0;
            // The defaults 0 and 1 make this test fail if nothing was recorded. With 5 courses it
            // passes once shown() has reached 4, recorded as 5; arriving on the menu earlier ends
            // the run without setting "cleared" here.
            if (onMenu && details.value("courses_shown", 0) >= details.value("courses", 1)) result = "cleared";
            return onMenu;
        }
        return result != "timeout";
    });
    nlohmann::json out{{"scene", options.scene}, {"mode", name}, {"result", result}};
    for (auto& [k, v] : details.items()) out[k] = v;
    if (const Scene* active = engine->scenes().activeScene()) out["ended_in_scene"] = active->buildIndex();
    std::cout << writeJson(out) << std::endl;
    return 0;
}

} // namespace hh
