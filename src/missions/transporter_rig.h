// The moving parts of a car transporter: the top and bottom ramps on their hinges and the rear doors.
// It takes the same trigger names a transporter's animation takes ("OpenTop", "CloseTop", "OpenBottom",
// "CloseBottom", "OpenDoor", "CloseDoor") and swings the parts there; their colliders move with them.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <string>
#include <vector>

namespace hh {

class TransporterRig : public Component {
public:
    struct Hinge {
        Ref<Transform> part;
        Vec3 closedEuler{0.0f}; // local, degrees
        Vec3 openEuler{0.0f};
    };
    Hinge topRamp;
    Hinge bottomRamp;
    std::vector<Hinge> doors;
    /// Cars reach the top deck over the bottom ramp, which then opens and closes with the top one.
    bool topUsesBottomRamp = true;
    /// Seconds a part takes to swing.
    float swingTime = 1.5f;

    void SetTrigger(const std::string& name);
    /// Every trigger taken, in order.
    const std::vector<std::string>& triggers() const { return m_triggers; }
    bool topOpen() const { return m_topOpen; }
    bool bottomOpen() const { return m_bottomOpen; }
    bool doorsOpen() const { return m_doorsOpen; }
    /// A part is still on its way.
    bool moving() const;

private:
    void swing(Hinge& h, bool open);

    std::vector<std::string> m_triggers;
    bool m_topOpen = false;
    bool m_bottomOpen = false;
    bool m_doorsOpen = false;
    double m_settledAt = 0.0;
};

} // namespace hh
