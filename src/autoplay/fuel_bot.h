// The bots of the fuel missions. Fuel sharing: follow the tanker along its route, keeping a steady gap
// well inside the hose's slack, into the bay. Refuelling: pull up on each tank's stop, hold the refuel
// button until the tank is full, then hand back to the route driver.
#pragma once

#include "autoplay/mission_bot.h"
#include "autoplay/mission_driving.h"
#include "scenes/fuel_food_missions.h"

namespace hh {

class EventTriggButton;
class FuelSharingController;
class GameControllerScript;
class RefuelStop;
class VehicleController;
class VehicleInputPanel;

/// What the mission bots share: the controller, the player's panel and vehicle, found once.
class MissionBotBase : public MissionBot {
protected:
    /// The game controller while a level is being played; null otherwise. Sets `over` once the level
    /// has ended.
    GameControllerScript* playing(bool& over);
    VehicleInputPanel* panel();
    /// True at most once a second, for looking up the mission's objects until they are there.
    bool timeToSearch(float dt);

private:
    Ref<GameControllerScript> m_gc;
    Ref<VehicleInputPanel> m_panel;
    float m_sinceSearch = 1.0f;
};

class FuelSharingBot : public MissionBotBase {
public:
    FuelSharingSetup setup;
    Vec3 start{0.0f};
    /// The gap to the tanker it keeps (metres between the trucks' centres).
    float gap = 15.0f;

    bool drivesNow() const override { return m_driving; }
    std::string describeState() const override;
    void fixedUpdate() override;

private:
    MissionDriving m_drive;
    Ref<FuelSharingController> m_hose;
    bool m_driving = true;
    bool m_planned = false;
    float m_gap = 0.0f;
};

class RefuelBot : public MissionBotBase {
public:
    RefuelSetup setup;

    bool drivesNow() const override { return m_active; }
    std::string describeState() const override;
    void fixedUpdate() override;

private:
    void letGo();

    MissionDriving m_drive;
    std::vector<Ref<RefuelStop>> m_stops; // in the order of the level's tanks
    Ref<EventTriggButton> m_pressed;
    int m_plannedFor = -1;
    int m_target = -1;
    bool m_active = false;
};

void addFuelSharingBot(SceneObject& botObject, const LevelEntry& level);
void addRefuelBot(SceneObject& botObject, const LevelEntry& level);

} // namespace hh
