// The bot's part in a trailer delivery: it backs the truck straight onto the waiting trailer's coupling
// and leaves the haul and the drop in the bay to the route driver.
#pragma once

#include "autoplay/mission_bot.h"
#include "autoplay/mission_pilot.h"

namespace hh {

class AttachTrailer;
class GameControllerScript;
class VehicleInputPanel;

class TrailerBot : public MissionBot {
public:
    bool drivesNow() const override;
    std::string describeState() const override;
    void fixedUpdate() override;

private:
    bool findParts();
    bool waitingToCouple() const;
    /// Coupled while backing: stop and select a forward gear before the route driver takes over.
    bool settling() const;

    Ref<AttachTrailer> m_attach;
    Ref<VehicleInputPanel> m_panel;
    Ref<GameControllerScript> m_controller;
    bool m_looked = false;
    MissionPilot m_pilot;
    int m_attempts = 0;
    bool m_handedOver = false;
};

} // namespace hh
