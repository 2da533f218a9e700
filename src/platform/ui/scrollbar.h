// Scrollbar: a handle of `size` (0 to 1 of the track) at `value` (0 to 1), dragged by the player.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"

namespace hh {

class Scrollbar : public Selectable {
public:
    UiDirection direction = UiDirection::LeftToRight;
    Ref<RectTransform> handleRect;
    CallbackListOf<float> onValueChanged;

    float value() const { return m_value; }
    /// Clamps to [0, 1]; `onValueChanged` runs when the value changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float size() const { return m_size; }
    void setSize(float s);

    /// Puts the handle where value and size say; runs after every change and when enabled.
    void updateVisuals();

    UiWidgetKind kind() const override { return UiWidgetKind::Scrollbar; }
    void onEnable() override { updateVisuals(); }

protected:
    /// The handle's centre follows the pointer.
    void onDragged(Vec2 screenPoint) override;

private:
    void set(float v, bool notify);
    float m_value = 0.0f;
    float m_size = 0.2f;
};

} // namespace hh
