// Drives the player's vehicle along a short path for a mission bot (backing up to a trailer, driving a
// car up a transporter's ramps) through the input panel, working the pedals and the gearbox as a
// player does: the automatic's brake-to-reverse, the semi-automatic's shifter, the manual's buttons.
#pragma once

#include "autoplay/pure_pursuit.h"

#include <vector>

namespace hh {

class VehicleController;
class VehicleInputPanel;

class MissionPilot {
public:
    /// Plans a path through these points (driven backwards where they say so) at up to `speed` m/s.
    void setPath(std::vector<PathPoint> points, float speed);
    bool hasPath() const { return m_pilot.hasPath(); }
    void clear() { m_pilot = PurePursuit(); }
    /// One physics step of driving; true once at the end of the path and stopped.
    bool drive(VehicleController& vehicle, VehicleInputPanel& panel, float dt);
    const PurePursuit& pilot() const { return m_pilot; }

private:
    PurePursuit m_pilot;
    float m_sinceShift = 0.0f;
};

} // namespace hh
