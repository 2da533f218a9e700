// The forklift level's bot: drives the forklift (through the vehicle's input panel, as a player) into
// each pallet, lifts it with the panel's fork buttons, brings it over its pad and lowers it there, backs
// off, and goes for the next; the route driver takes the truck to the bay afterwards.
#pragma once

#include "autoplay/machine_bot_kit.h"
#include "autoplay/mission_bot.h"
#include "scenes/machine_mission_content.h"

#include <vector>

namespace hh {

class ForkliftController;
class ForkliftPickup;
class MissionProgress;

class ForkliftBot : public MissionBot {
public:
    MachineSetup setup;

    bool drivesNow() const override;
    std::string describeState() const override;
    void fixedUpdate() override;

    enum class Phase { Waiting, ToLoad, Lift, ToMarker, Lower, BackOff, Done };
    Phase phase() const { return m_phase; }

private:
    bool find();
    void drivePath(std::vector<PathPoint> points, float speed);
    void goToLoad();
    void goToMarker();
    void backOff();
    float forkHeight() const;

    Ref<ForkliftController> m_lift;
    Ref<VehicleController> m_vehicle;
    Ref<VehicleInputPanel> m_panel;
    Ref<MissionProgress> m_progress;
    std::vector<Ref<ForkliftPickup>> m_loads;
    PanelFinger m_finger;
    PurePursuit m_pilot;
    Phase m_phase = Phase::Waiting;
    size_t m_load = 0;
    float m_sinceSearch = 1e9f;
    float m_phaseSeconds = 0.0f;
    int m_retries = 0;
};

} // namespace hh
