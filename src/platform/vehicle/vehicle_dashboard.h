// VehicleDashboard: what the dashboard shows of the registered player vehicle (gear, speed, revs),
// refreshed every frame for the interface to draw.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace hh {

class VehicleDashboard : public Component {
public:
    /// "1".."n", "N" or "R"; empty without a vehicle.
    const std::string& gearLabel() const { return m_gearLabel; }
    float speed() const { return m_speed; } // km/h
    float rpm() const { return m_rpm; }
    bool engineRunning() const { return m_engineRunning; }

    void update() override;

private:
    std::string m_gearLabel;
    float m_speed = 0.0f;
    float m_rpm = 0.0f;
    bool m_engineRunning = false;
};

} // namespace hh
