/*
 * Drives two fuel missions and provides the lookups that mission bots share. One bot follows a
 * tanker at a set distance while a hose joins the two vehicles; the other pulls up at each
 * unfilled tank in turn and holds the refuel button. Both check on every fixed step that the game
 * is being played and that vehicle and input panel exist, then either hold the vehicle still or
 * drive a path that is planned once.
 */
#include "autoplay/fuel_bot.h"

#include "events/event_trigg_button.h"
#include "gameplay/game_controller_script.h"
#include "missions/fill_tank_controller.h"
#include "missions/fuel_sharing_controller.h"
#include "missions/refuel_canvas.h"
#include "missions/refuel_stop.h"
#include "platform/core/engine.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"

#include <algorithm>
#include <cstdio>

namespace hh {

namespace {
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec3(a.x - b.x, 0.0f, a.z - b.z)); }
} // namespace

// Returns null in every state but gameplay, and reports the level's end separately through over,
// so callers can tell an interruption from the finish and drop their control only for the latter.
GameControllerScript* MissionBotBase::playing(bool& over) {
    if (!m_gc) m_gc = engine().findObjectOfType<GameControllerScript>();
    GameControllerScript* gc = m_gc.get();
    over = gc && gc->levelOver();
    return gc && gc->currentState == GameState::isGamePlay ? gc : nullptr;
}

VehicleInputPanel* MissionBotBase::panel() {
    if (!m_panel) m_panel = engine().findObjectOfType<VehicleInputPanel>();
    return m_panel.get();
}

// Adds up dt and lets one search through per second. Callers ask only while something is still
// missing, so the time counts only then.
bool MissionBotBase::timeToSearch(float dt) {
    m_sinceSearch += dt;
    if (m_sinceSearch < 1.0f) return false;
    m_sinceSearch = 0.0f;
    return true;
}

std::string FuelSharingBot::describeState() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "following the tanker %.1f m behind", m_gap);
    return buf;
}

void FuelSharingBot::fixedUpdate() {
    // Once cleared, m_driving ends the work for good: later steps return here before anything is
    // looked up.
    if (!m_driving) return;
    const float dt = engine().time().fixedDeltaTime();
    bool over = false;
    GameControllerScript* gc = playing(over);
    if (over) m_driving = false;
    VehicleController* vehicle = VehicleRegistry::of(engine()).playerVehicle();
    VehicleInputPanel* controls = panel();
    if (!gc || !vehicle || !controls) return;
    if (!m_hose && timeToSearch(dt)) m_hose = engine().findObjectOfType<FuelSharingController>();
    FuelSharingController* hose = m_hose.get();
    if (!hose) return;
    // The hose gone (taken off in the bay, or burst): the mission's driving is over.
    if (hose->pipeRemoved() || hose->isGameOver()) {
        m_driving = false;
        return;
    }
    if (!vehicle->engineRunning() || !vehicle->canControl || !hose->lineStarted()) {
        MissionDriving::hold(*vehicle, *controls);
        return;
    }
    if (!m_planned) {
        // The line begins at the level's start position, not at the vehicle, with the tanker's own
        // path after it, so the truck follows the same road.
        std::vector<Vec3> line{start};
        const std::vector<Vec3> way = tankerPath(setup);
        line.insert(line.end(), way.begin(), way.end());
        m_drive.setPath(line, 11.0f);
        m_planned = true;
    }
    const Transform* tanker = hose->friendlyTruck.get();
    if (!tanker) return;
    const auto* follower = tanker->sceneObject().getComponent<WaypointFollower>();
    // A tanker whose follower is missing, disabled or at its end counts as standing, and then only
    // the gap decides the speed.
    const bool moving = follower && follower->enabled() && !follower->reachedEnd();
    const float tankerSpeed = moving ? follower->movementSpeed : 0.0f;
    m_gap = flatDistance(vehicle->transform().position(), tanker->position());
    // Closer than wanted: drop back; further: catch up, never faster than the road allows.
    float cap = std::clamp(tankerSpeed + 0.6f * (m_gap - gap), 0.0f, 11.0f);
    // With the tanker at 8 m/s, a gap 2 m too small gives 8 - 1.2 = 6.8 m/s, and one 5 m too large
    // gives 11. At 4 m too close the formula would still allow 5.6, so beyond that the truck is
    // stopped outright.
    if (m_gap < gap - 4.0f) cap = 0.0f;
    m_drive.drive(*vehicle, *controls, cap, dt);
}

std::string RefuelBot::describeState() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "tank %d of %zu%s", m_target + 1, m_stops.size(), m_pressed ? ", holding refuel" : "");
    return buf;
}

// Releases only a button that this bot pressed itself, and does nothing on a second call, so every
// way out of refuelling can call it.
void RefuelBot::letGo() {
    if (EventTriggButton* b = m_pressed.get()) b->release();
    m_pressed.reset();
}

void RefuelBot::fixedUpdate() {
    const float dt = engine().time().fixedDeltaTime();
    bool over = false;
    GameControllerScript* gc = playing(over);
    VehicleController* vehicle = VehicleRegistry::of(engine()).playerVehicle();
    VehicleInputPanel* controls = panel();
    if (over || !gc || !vehicle || !controls) {
        // Only the level's end lets go; in a pause the button and m_active stay as they are, so
        // refuelling goes on afterwards.
        if (over) {
            letGo();
            m_active = false;
        }
        return;
    }
    if (m_stops.empty() && timeToSearch(dt)) {
        // The open level's stops, in the order of its tanks.
        std::vector<RefuelStop*> found = engine().findObjectsOfType<RefuelStop>();
        // Each tank of the setup takes the stop nearest to it, which puts m_stops in the setup's
        // order whatever order the search returned. If no stop is found the list stays empty and
        // the search is repeated.
        for (const GroundPose& tank : setup.tanks) {
            RefuelStop* best = nullptr;
            for (RefuelStop* s : found) {
                if (!best || flatDistance(s->transform().position(), tank.position) <
                                 flatDistance(best->transform().position(), tank.position))
                    best = s;
            }
            if (best) m_stops.emplace_back(best);
        }
    }
    // Chosen anew on every step: the first tank that isn't complete. A filled tank therefore drops
    // out by itself, and -1 means that nothing is left to do.
    m_target = -1;
    for (int i = 0; i < static_cast<int>(m_stops.size()); ++i) {
        const RefuelStop* s = m_stops[static_cast<std::size_t>(i)].get();
        if (s && s->tank && !s->tank->isComplete()) {
            m_target = i;
            break;
        }
    }
    if (m_target < 0) {
        letGo();
        m_active = false;
        return;
    }
    RefuelStop& stop = *m_stops[static_cast<std::size_t>(m_target)].get();
    FillTankController& tank = *stop.tank.get();
    if (tank.isInitiated) {
        // The panel is open: stand still and hold the refuel button until the tank is full.
        m_active = true;
        MissionDriving::hold(*vehicle, *controls);
        RefuelCanvas* canvas = tank.controllerCanvas.get();
        EventTriggButton* button = canvas ? canvas->refuelButton.get() : nullptr;
        // Pressed once and then kept down; pressing again is needed only if something else has
        // released it.
        if (button && !button->isPressed()) {
            button->press();
            m_pressed = button;
        }
        return;
    }
    // This tank's panel isn't open, so a button still held from the previous tank is released
    // before driving on.
    letGo();
    const Vec3 here = vehicle->transform().position();
    const Vec3 at = stop.transform().position();
    if (flatDistance(here, at) > 45.0f || !vehicle->engineRunning() || !vehicle->canControl) {
        m_active = false;
        return;
    }
    m_active = true;
    // Inside the stop and below 3 m/s the truck brakes and waits for the tank to be initiated. Any
    // faster and it keeps following its path, which ends just past the stop.
    if (stop.playerInside() && std::abs(vehicle->speed()) < 3.0f) {
        MissionDriving::hold(*vehicle, *controls);
        return;
    }
    // The path starts at the truck's present position, so it is planned once per tank and not on
    // every step.
    if (m_plannedFor != m_target) {
        const Vec3 ahead = stop.transform().forward();
        m_drive.setPath({here, at - ahead * 8.0f, at + ahead * 1.0f}, 6.0f);
        m_plannedFor = m_target;
    }
    m_drive.drive(*vehicle, *controls, 6.0f, dt);
}

void addFuelSharingBot(SceneObject& botObject, const LevelEntry& level) {
    auto& bot = botObject.addComponent<FuelSharingBot>();
    bot.setup = readFuelSharingSetup(missionSetupField(level));
    // The follow path begins here, so the start has to be set before the bot plans its line.
    bot.start = level.start.position;
}

void addRefuelBot(SceneObject& botObject, const LevelEntry& level) {
    botObject.addComponent<RefuelBot>().setup = readRefuelSetup(missionSetupField(level));
}

} // namespace hh
