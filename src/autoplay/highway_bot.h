// The bot of the infinite drive: drives the player's vehicle through the player's controls along the
// highway's right-hand lane, overtakes slower traffic when the next lane is clear, goes back to its
// lane when it has passed, and stops for the signal at junctions.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace hh {

class VehicleInputPanel;

class HighwayBot : public Component {
public:
    Ref<VehicleInputPanel> controls;

    /// Lane changes the bot began to pass a slower vehicle.
    int overtakesBegun() const { return m_overtakesBegun; }
    /// 0 the inner (passing) lane, 1 the outer one.
    int lane() const { return m_lane; }

    void update() override;
    void onDisable() override;

private:
    int m_lane = 1;
    float m_lateral = 0.0f;
    bool m_haveLateral = false;
    double m_nextLaneChange = 0.0;
    int m_overtakesBegun = 0;
};

} // namespace hh
