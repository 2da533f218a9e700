// A food-truck level's stalls in delivery order and its deliver button: the stalls open one after
// another, and each press hands the food over at the stall being served.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

#include <vector>

namespace hh {

class FoodTruckCheckpoint;

class FoodLevelController : public Component {
public:
    FoodLevelController();

    std::vector<Ref<FoodTruckCheckpoint>> foodcheckpoints;
    /// The deliver button's object: shown only while a stall is being served.
    Ref<SceneObject> deliverButton;
    /// Run after each hand-over, and once more after the last.
    CallbackList onDelivered, onAllDelivered;

    void start() override;
    void update() override;
    void DeliverFood();

    /// Whether a press now would hand food over.
    bool canDeliver() const;
    int delivered() const { return currentCheckpoint; }
    /// The stall to drive to or being served; null after the last.
    FoodTruckCheckpoint* currentStall() const;

private:
    void openCurrent();
    int currentCheckpoint = 0;
};

} // namespace hh
