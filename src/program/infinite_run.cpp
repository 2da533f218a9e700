/*
 * Starts the infinite drive and, for a headless run, lets the bot drive it and prints the outcome
 * as JSON. startInfiniteSession stores the choice in the preferences before the scene loads, then
 * runs a frame so that later lookups find live objects. runInfiniteAutoplay depends on that: it
 * takes its references right after the start, updates distance, car count and result in a callback
 * of the host, and reads the final figures through the same references afterwards.
 */
#include "program/infinite_run.h"

#include "autoplay/highway_bot.h"
#include "infinite/infinite_mode_manager.h"
#include "infinite/roads_manager.h"
#include "infinite/ui_manager.h"
#include "platform/app/headless_host.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "program/game_setup.h"
#include "program/play_session.h"
#include "progress/game_types.h"
#include "progress/prefs_manager.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>

namespace hh {

bool isInfiniteLocation(const std::string& name) {
    // The match is exact and case-sensitive: "desert" is not accepted.
    return name == "Desert" || name == "Forest" || name == "City" || name == "Snow";
}

void startInfiniteSession(Engine& engine, const ProgramOptions& options) {
    // What the menu stores when an infinite-drive environment and a vehicle are chosen.
    PrefsManager::SetInfiniteDrive(true);
    PrefsManager::SetFreeRoam(false);
    PrefsManager::SetMultiplayer(false);
    if (!options.location.empty()) PrefsManager::store().setString("InfiniteDriveLocation", options.location);
    if (options.vehicle) PrefsManager::SetSelectedVehicle(*options.vehicle);
    engine.runFrame(0.0f);
    engine.scenes().loadScene(MTS::INFINITEDRIVE_INDEX);
    engine.runFrame(0.0f); // starts the scene: the road and the player's vehicle are there
    if (!options.autoplay) return;
    auto& bot = engine.scenes().activeScene()->createObject("HighwayBot").addComponent<HighwayBot>();
    bot.controls = engine.findObjectOfType<VehicleInputPanel>();
}

int runInfiniteAutoplay(const ProgramOptions& options) {
    auto content = std::make_shared<const GameContent>(loadContent(contentDirFor(options)));
    if (const std::string problem = checkChoice(options, *content); !problem.empty()) {
        std::cerr << "heavyhaul: " << problem << "\n";
        return 2;
    }
    auto engine = createGameEngine(options);
    startInfiniteSession(*engine, options);
    Ref<RoadsManager> roads(RoadsManager::instance);
    Ref<UIManager> ui(UIManager::instance);
    auto* manager = engine->findObjectOfType<InfiniteModeManager>();
    Ref<VehicleController> vehicle(manager ? manager->vehicle() : nullptr);
    // Exit code 1 marks a start that failed, as opposed to the 2 returned above for a choice that
    // cannot be played. A null manager leaves vehicle empty and is caught here too.
    if (!roads || !ui || !vehicle) {
        std::cerr << "heavyhaul: the infinite drive did not start (see the log)\n";
        return 1;
    }
    double distance = 0.0;
    Vec3 last = vehicle->transform().position();
    int carsMax = 0;
    std::string result = "timeout";
    const double limit = options.seconds ? *options.seconds : options.maxSeconds;
    HeadlessHost host(*engine);
    // The first bound is game time; the second grows with it, so the default 600 gives 1860.
    host.run(limit, limit * 3.0 + 60.0, [&] {
        if (VehicleController* v = vehicle.get()) {
            const Vec3 p = v->transform().position();
            // Adds up the path over the ground frame by frame, ignoring height: 3 m along x and
            // then 4 m along z count as 7, not as the straight 5.
            distance += glm::length(Vec2(p.x - last.x, p.z - last.z));
            last = p;
        }
        if (RoadsManager* r = roads.get()) {
            int cars = 0;
            // Counts the children of the "Cars" node under each live road piece; a piece without
            // that node adds nothing. Only the highest count of the run is kept.
            for (const Ref<SceneObject>& piece : r->RoadSetTemplateList)
                if (SceneObject* o = piece.get())
                    if (const Transform* c = o->transform().find("Cars")) cars += c->childCount();
            carsMax = std::max(carsMax, cars);
        }
        const UIManager* u = ui.get();
        if (u && u->gameOver()) result = "failed";
        // Stops at game over, and also when the UIManager is gone, in which case result is still
        // "timeout".
        return result != "timeout" || !u;
    });
    const UIManager* u = ui.get();
    const RoadsManager* r = roads.get();
    // ordered_json prints the keys in the order they are set below; plain json would sort them.
    nlohmann::ordered_json out;
    out["mode"] = "InfiniteDrive";
    out["location"] = RoadsManager::environment();
    out["result"] = result;
    out["distance_m"] = std::round(distance);
    out["pieces_created"] = r ? r->piecesCreated() : 0;
    out["pieces_alive_max"] = r ? r->piecesAliveMax() : 0;
    out["overtakes"] = u ? u->overtakes() : 0;
    out["score"] = u ? u->score() : 0;
    out["violations"] = u ? u->violations() : 0;
    out["health"] = u ? std::round(u->health()) : 0.0;
    out["traffic_cars_max"] = carsMax;
    std::cout << out.dump() << std::endl;
    return 0;
}

} // namespace hh
