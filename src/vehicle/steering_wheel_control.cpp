#include "vehicle/steering_wheel_control.h"

#include "platform/core/engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/vehicle_input_panel.h"

#include <algorithm>
#include <cmath>

namespace hh {

namespace {
constexpr float kDegrees = 180.0f / 3.14159265f;

float wrap180(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}
} // namespace

float SteeringWheelControl::pointerAngle(Vec2 p) const {
    // The wheel's centre on screen, from the interface's own layout of this control.
    Vec2 centre{0.0f};
    if (const UiSystem* ui = engine().findSystem<UiSystem>()) {
        for (const UiWidgetInfo& info : ui->widgets())
            if (info.widget == this) centre = info.rect.center();
    }
    // Screen y grows downwards: clockwise on screen is a growing angle here.
    return std::atan2(p.x - centre.x, centre.y - p.y) * kDegrees;
}

void SteeringWheelControl::onPressed() {
    m_grabbed = true;
    m_freshGrab = true;
}

void SteeringWheelControl::onDragged(Vec2 p) {
    const float a = pointerAngle(p);
    if (m_freshGrab) {
        m_freshGrab = false;
        m_grabAngle = a;
        m_angleAtGrab = m_angle;
        return;
    }
    // Follows the finger round the rim, more than half a turn if it keeps going.
    const float turned = wrap180(a - m_grabAngle);
    m_angle = std::clamp(m_angleAtGrab + turned, -maxAngle, maxAngle);
    if (std::abs(turned) > 90.0f) {
        m_grabAngle = a;
        m_angleAtGrab = m_angle;
    }
    show();
}

void SteeringWheelControl::onReleased() { m_grabbed = false; }

void SteeringWheelControl::onDisable() {
    Selectable::onDisable();
    m_grabbed = false;
    m_angle = 0.0f;
    show();
}

void SteeringWheelControl::update() {
    if (!m_grabbed && m_angle != 0.0f) {
        const float step = returnSpeed * engine().time().deltaTime();
        m_angle = std::abs(m_angle) <= step ? 0.0f : m_angle - std::copysign(step, m_angle);
    }
    show();
}

void SteeringWheelControl::show() {
    if (VehicleInputPanel* p = panel.get()) p->steeringWheel = std::clamp(m_angle / maxAngle, -1.0f, 1.0f);
    if (RectTransform* m = marker.get()) {
        const float r = m_angle / kDegrees;
        m->anchoredPosition = {std::sin(r) * markerRadius, std::cos(r) * markerRadius};
    }
}

} // namespace hh
