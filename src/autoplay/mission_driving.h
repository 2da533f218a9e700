// Driving for the mission bots: along a line of points at a speed the mission wants (behind a tanker,
// up to a stop), through the vehicle's input panel as a player would, and standing still on the
// handbrake.
#pragma once

#include "autoplay/pure_pursuit.h"

#include <vector>

namespace hh {

class VehicleController;
class VehicleInputPanel;

class MissionDriving {
public:
    /// A new line to follow, driven forwards; speeds planned for bends and for stopping at its end.
    void setPath(const std::vector<Vec3>& points, float maxSpeed);
    bool hasPath() const { return m_pilot.hasPath(); }
    /// Metres left to the end of the line.
    float remaining() const { return m_pilot.remaining(); }

    /// One physics step along the line at no more than `speedCap` m/s (0 stops).
    void drive(VehicleController& vehicle, VehicleInputPanel& panel, float speedCap, float dt);
    /// Stands still: brakes, then holds the handbrake (a brake held at a standstill would select
    /// reverse with the automatic gearbox).
    static void hold(VehicleController& vehicle, VehicleInputPanel& panel);

private:
    PurePursuit m_pilot;
};

} // namespace hh
