// The bot's part in a car-transporter level: it presses the loading panel's buttons in the order the
// panel offers them, drives each car it is handed straight up the ramps into its slot, and leaves the
// delivery of the loaded rig to the route driver.
#pragma once

#include "autoplay/mission_bot.h"
#include "autoplay/mission_pilot.h"

namespace hh {

class GameControllerScript;
class TransporterMission;
class VehicleController;
class VehicleInputPanel;

class TransporterBot : public MissionBot {
public:
    /// Seconds it waits after a move before pressing the next button, as a player would.
    float pressPause = 1.0f;

    bool drivesNow() const override;
    std::string describeState() const override;
    void fixedUpdate() override;

private:
    bool findParts();
    void hold(VehicleInputPanel& panel);

    Ref<TransporterMission> m_mission;
    Ref<VehicleInputPanel> m_panel;
    Ref<GameControllerScript> m_controller;
    Ref<VehicleController> m_drivenCar; // the car the path was planned for
    bool m_looked = false;
    MissionPilot m_pilot;
    float m_waited = 0.0f;
};

} // namespace hh
