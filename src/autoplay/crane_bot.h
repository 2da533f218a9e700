// The crane level's bot: works the crane through its panel's buttons as a player would: turns the jib
// and runs the trolley over each container, lowers the hook until it takes it, lifts it, brings it over
// its pad and lowers it there; the route driver takes the truck to the bay afterwards.
#pragma once

#include "autoplay/machine_bot_kit.h"
#include "autoplay/mission_bot.h"
#include "scenes/machine_mission_content.h"

#include <vector>

namespace hh {

class CranePickable;
class MissionProgress;
class staticCraneController;

class CraneBot : public MissionBot {
public:
    MachineSetup setup;

    bool drivesNow() const override;
    std::string describeState() const override;
    void update() override;

    enum class Phase { Waiting, Raise, Aim, Lower, Done };

private:
    bool find();
    /// Presses toward the target's bearing and reach; true once both are met.
    bool aimAt(const Vec3& target, SceneObject* panel);

    Ref<staticCraneController> m_crane;
    Ref<MissionProgress> m_progress;
    std::vector<Ref<CranePickable>> m_loads;
    PanelFinger m_finger;
    Phase m_phase = Phase::Waiting;
    size_t m_load = 0;
    bool m_carrying = false; // on the way to the pad with the load
    float m_sinceSearch = 1e9f;
};

} // namespace hh
