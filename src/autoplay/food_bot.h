// The food-truck bot: pulls up at the stall that is open, waits on the handbrake while the customer
// walks up, presses the deliver button, and hands back to the route driver for the way to the next.
#pragma once

#include "autoplay/fuel_bot.h"

namespace hh {

class FoodLevelController;

class FoodTruckBot : public MissionBotBase {
public:
    bool drivesNow() const override { return m_active; }
    std::string describeState() const override;
    void fixedUpdate() override;

private:
    MissionDriving m_drive;
    Ref<FoodLevelController> m_food;
    int m_plannedFor = -1;
    float m_waited = 0.0f;
    bool m_active = false;
};

void addFoodTruckBot(SceneObject& botObject, const LevelEntry& level);

} // namespace hh
