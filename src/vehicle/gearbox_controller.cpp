#include "vehicle/gearbox_controller.h"

#include "platform/core/engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_settings.h"

namespace hh {

Vec2 GearboxController::gatePosition(int gear) {
    // Reverse alone on the left, then 1/2, 3/4, 5/6 across: odd gears up, even gears down.
    if (gear <= 0) return {-66.0f, 50.0f};
    const float column = static_cast<float>((gear - 1) / 2);
    return {-22.0f + column * 44.0f, gear % 2 == 1 ? 50.0f : -50.0f};
}

void GearboxController::start() {
    if (RectTransform* knob = stickKnob.get()) knob->anchoredPosition = gatePosition(m_gearNumber);
}

void GearboxController::update() {
    const bool automatic = VehicleSettings::of(engine()).automaticGear;
    if (automatic != m_lastCheck || m_firstFrame) {
        m_firstFrame = false;
        if (CanvasGroup* g = canvasGroup.get()) {
            g->interactable = !automatic;
            g->blocksRaycasts = !automatic;
            g->alpha = automatic ? 0.0f : 1.0f;
        }
        m_lastCheck = automatic;
    }
    const Text* label = gearLabel.get();
    if (!label || label->text == m_oldNum) return;
    const std::string& now = label->text;
    if (now == "N") return; // neutral: the stick stays where it was, and so does what was seen last
    if (now == "R") m_gearNumber = 0;
    else if (now.size() == 1 && now[0] >= '1' && now[0] <= '6') m_gearNumber = now[0] - '0';
    if (RectTransform* knob = stickKnob.get()) knob->anchoredPosition = gatePosition(m_gearNumber);
    m_oldNum = now;
}

} // namespace hh
