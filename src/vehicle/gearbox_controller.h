// GearboxController: the manual gear panel's gear stick, which follows the gear the dashboard shows
// ("1" to "6", "R"; neutral leaves the stick where it was), and hides the whole panel, and stops it
// taking touches, while the gearbox shifts by itself.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <string>

namespace hh {

class CanvasGroup;
class RectTransform;
class Text;

class GearboxController : public Component {
public:
    /// The dashboard's gear label.
    Ref<Text> gearLabel;
    Ref<CanvasGroup> canvasGroup;
    /// The stick's knob, moved to the gate of "GearNumber" (our stand-in for the stick animation).
    Ref<RectTransform> stickKnob;

    /// The animation's "GearNumber": 0 reverse, 1 to 6 the forward gears.
    int gearNumber() const { return m_gearNumber; }
    /// Where the knob stands for a gear, in its parent's units from the centre: an H pattern.
    static Vec2 gatePosition(int gearNumber);

    void start() override;
    void update() override;

private:
    std::string m_oldNum;
    bool m_lastCheck = false;
    bool m_firstFrame = true;
    int m_gearNumber = 1;
};

} // namespace hh
