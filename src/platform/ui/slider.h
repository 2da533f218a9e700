// Slider: a value between minValue and maxValue that the player drags (the gear shifter). It moves the
// anchors of its fill and handle so that a renderer only has to draw images.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace hh {

/// Which way a slider or scrollbar grows.
enum class UiDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline bool uiIsHorizontal(UiDirection d) { return d == UiDirection::LeftToRight || d == UiDirection::RightToLeft; }
inline bool uiIsReversed(UiDirection d) { return d == UiDirection::RightToLeft || d == UiDirection::TopToBottom; }

/// 0 to 1 along `direction` for a screen point inside `rect` (clamped).
float uiNormalizedAlong(UiDirection direction, const UiRect& rect, Vec2 screenPoint);

class Slider : public Selectable {
public:
    UiDirection direction = UiDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// Stretched from the start up to the value.
    Ref<RectTransform> fillRect;
    /// Kept at the value.
    Ref<RectTransform> handleRect;
    CallbackListOf<float> onValueChanged;

    float value() const { return m_value; }
    /// Clamps to [minValue, maxValue]; `onValueChanged` runs when the value changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float n) { setValue(lerp(minValue, maxValue, n)); }

    /// Puts the fill and handle where the value says; runs after every change and when enabled.
    void updateVisuals();

    UiWidgetKind kind() const override { return UiWidgetKind::Slider; }
    void onEnable() override { updateVisuals(); }

protected:
    void onDragged(Vec2 screenPoint) override;

private:
    void set(float v, bool notify);
    float m_value = 0.0f;
};

} // namespace hh
