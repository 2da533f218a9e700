/*
 * Takes the wheel near an open food stall, parks there and presses the deliver button once the
 * customer has come. m_active is the switch that drivesNow() reports, and fixedUpdate() sets it
 * afresh from the stall's state. While a stall is serving the vehicle is held and the wait is
 * timed; otherwise the bot drives the last metres, or gives up control when the stall is closed or
 * too far off.
 */
#include "autoplay/food_bot.h"

#include "gameplay/game_controller_script.h"
#include "missions/food_level_controller.h"
#include "missions/food_truck_checkpoint.h"
#include "platform/core/engine.h"
#include "platform/paths/waypoint_follower.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_input_panel.h"
#include "platform/vehicle/vehicle_registry.h"

#include <cstdio>

namespace hh {

std::string FoodTruckBot::describeState() const {
    const FoodLevelController* f = m_food.get();
    char buf[96];
    std::snprintf(buf, sizeof buf, "stall %d of %zu%s", f ? f->delivered() + 1 : 0, f ? f->foodcheckpoints.size() : 0,
                  m_active ? ", serving" : "");
    return buf;
}

void FoodTruckBot::fixedUpdate() {
    const float dt = engine().time().fixedDeltaTime();
    bool over = false;
    GameControllerScript* gc = playing(over);
    VehicleController* vehicle = VehicleRegistry::of(engine()).playerVehicle();
    VehicleInputPanel* controls = panel();
    if (over) m_active = false;
    if (!gc || !vehicle || !controls) return;
    // The throttle is asked only while the controller is missing, so the scene isn't searched on
    // every fixed step.
    if (!m_food && timeToSearch(dt)) m_food = engine().findObjectOfType<FoodLevelController>();
    FoodLevelController* food = m_food.get();
    FoodTruckCheckpoint* stall = food ? food->currentStall() : nullptr;
    if (!stall) {
        m_active = false;
        return;
    }
    if (stall->isServing()) {
        // Parked at the hatch: wait for the customer to come up, then hand the food over.
        m_active = true;
        MissionDriving::hold(*vehicle, *controls);
        m_waited += dt;
        const Transform* customer = stall->citizensTransform.get();
        const auto* walker = customer ? customer->sceneObject().getComponent<WaypointFollower>() : nullptr;
        // Reaching the end counts only on the path that leads to the stall; a walker at the end of
        // another path has not arrived.
        const bool arrived = walker && walker->reachedEnd() && walker->waypointList == stall->comeWaypoint;
        SceneObject* buttonObject = food->deliverButton.get();
        Button* deliver = buttonObject ? buttonObject->getComponent<Button>() : nullptr;
        // After 8 seconds the button is pressed even without an arrival, so a customer who gets
        // stuck can't block the level. It still has to be pressable.
        if ((arrived || m_waited > 8.0f) && deliver && deliver->isPressable()) {
            deliver->click();
            m_waited = 0.0f;
            m_active = false;
        }
        return;
    }
    m_waited = 0.0f;
    const Vec3 here = vehicle->transform().position();
    const Vec3 at = stall->transform().position();
    const float d = glm::length(Vec3(here.x - at.x, 0.0f, here.z - at.z));
    if (!stall->isOpen() || d > 40.0f || !vehicle->engineRunning() || !vehicle->canControl) {
        m_active = false;
        return;
    }
    m_active = true;
    const int index = food->delivered();
    // Planned once per stall, since the path starts at the vehicle's position at that moment. It
    // lines up 8 m before the stall and ends 2 m past its origin, along the stall's forward
    // direction.
    if (m_plannedFor != index) {
        const Vec3 ahead = stall->transform().forward();
        m_drive.setPath({here, at - ahead * 8.0f, at + ahead * 2.0f}, 5.0f);
        m_plannedFor = index;
    }
    m_drive.drive(*vehicle, *controls, 5.0f, dt);
}

void addFoodTruckBot(SceneObject& botObject, const LevelEntry& /*level*/) { botObject.addComponent<FoodTruckBot>(); }

} // namespace hh
