/*
 * Serves the stalls strictly by index, with currentCheckpoint as both the next stall and the
 * number delivered. openCurrent() enables just that stall's trigger; the stall itself reports when
 * a truck is parked, which shows the button. A press hands over the food, advances the index and
 * opens the next stall.
 */
#include "missions/food_level_controller.h"

#include "missions/food_truck_checkpoint.h"
#include "platform/core/scene_object.h"

namespace hh {

FoodLevelController::FoodLevelController() {
    registerMethod("DeliverFood", [this] { DeliverFood(); });
}

void FoodLevelController::start() { openCurrent(); }

void FoodLevelController::openCurrent() {
    // Only the next stall takes the truck, so the stalls are served in their order.
    for (int i = 0; i < static_cast<int>(foodcheckpoints.size()); ++i) {
        FoodTruckCheckpoint* stall = foodcheckpoints[static_cast<std::size_t>(i)].get();
        // A stall that is serving or served has already closed its own trigger and must not be
        // opened again.
        if (!stall || stall->isServed() || stall->isServing()) continue;
        stall->setOpen(i == currentCheckpoint);
    }
}

FoodTruckCheckpoint* FoodLevelController::currentStall() const {
    // After the last delivery the index equals the list's size, so there is no current stall.
    if (currentCheckpoint >= static_cast<int>(foodcheckpoints.size())) return nullptr;
    return foodcheckpoints[static_cast<std::size_t>(currentCheckpoint)].get();
}

bool FoodLevelController::canDeliver() const {
    const FoodTruckCheckpoint* stall = currentStall();
    return stall && stall->isServing();
}

void FoodLevelController::update() {
    if (SceneObject* button = deliverButton.get()) {
        const bool show = canDeliver();
        // Switched only on a change, not set again each frame.
        if (button->activeSelf() != show) button->setActive(show);
    }
}

void FoodLevelController::DeliverFood() {
    if (!canDeliver()) return;
    // Must come before the increment, since currentStall() follows the index. With three stalls,
    // the third press raises it from 2 to 3, which opens nothing and runs onAllDelivered after
    // onDelivered.
    currentStall()->MoveFoodToCitizen();
    ++currentCheckpoint;
    openCurrent();
    onDelivered.invoke();
    if (currentCheckpoint == static_cast<int>(foodcheckpoints.size())) onAllDelivered.invoke();
}

} // namespace hh
