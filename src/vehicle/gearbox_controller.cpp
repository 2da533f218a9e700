#include "vehicle/gearbox_controller.h"

#include "platform/core/engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_settings.h"

namespace hh {

Vec2 GearboxController::gatePosition(int gear) {
    // The gate as the panel draws it, 150 units square: reverse alone in the first slot, then 1/2,
    // 3/4 and 5/6 across, odd gears up and even gears down.
    constexpr float kSlot = 36.0f, kUp = 48.0f;
    if (gear <= 0) return {-1.5f * kSlot, kUp};
    const float column = static_cast<float>((gear - 1) / 2);
    return {(column - 0.5f) * kSlot, gear % 2 == 1 ? kUp : -kUp};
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
