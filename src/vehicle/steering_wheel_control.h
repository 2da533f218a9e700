// The on-screen steering wheel: the player drags its rim round with a finger or the mouse; the
// angle turned, up to a full lock either way, steers the vehicle. Let go, it springs back to the
// middle.
#pragma once

#include "platform/ui/selectable.h"

namespace hh {

class RectTransform;
class VehicleInputPanel;

class SteeringWheelControl : public Selectable {
public:
    /// Degrees of wheel turn that give full lock.
    float maxAngle = 135.0f;
    /// Degrees per second the wheel turns back when let go.
    float returnSpeed = 360.0f;
    Ref<VehicleInputPanel> panel;
    /// Moved round the rim to show the turn (the renderer draws no rotated sprites).
    Ref<RectTransform> marker;
    float markerRadius = 150.0f;

    /// Degrees, positive clockwise (steering right).
    float angle() const { return m_angle; }

    UiWidgetKind kind() const override { return UiWidgetKind::Button; }
    void update() override;
    void onDisable() override;

protected:
    void onPressed() override;
    void onReleased() override;
    void onDragged(Vec2 screenPoint) override;

private:
    float pointerAngle(Vec2 screenPoint) const;
    void show();
    float m_angle = 0.0f;
    float m_grabAngle = 0.0f;  // the pointer's angle where the drag started
    float m_angleAtGrab = 0.0f;
    bool m_grabbed = false;
    bool m_freshGrab = false;
};

} // namespace hh
