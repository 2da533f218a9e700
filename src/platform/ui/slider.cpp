/*
 * Converts a pointer position to a fraction of a track, and a slider's value to the anchors of its
 * fill and handle. Both value setters share one path that clamps, stores, redraws and then
 * notifies if asked.
 */
#include "platform/ui/slider.h"

#include "platform/core/scene_object.h"

#include <algorithm>

namespace hh {

float uiNormalizedAlong(UiDirection direction, const UiRect& rect, Vec2 p) {
    float n = 0.0f;
    if (uiIsHorizontal(direction)) {
        // A rectangle without width counts as fraction 0, which a reversed direction turns into 1.
        n = rect.width > 0.0f ? (p.x - rect.x) / rect.width : 0.0f;
    } else {
        // Screen y grows downwards; canvas directions are named as the player sees them.
        n = rect.height > 0.0f ? (rect.y + rect.height - p.y) / rect.height : 0.0f;
    }
    n = clamp01(n);
    return uiIsReversed(direction) ? 1.0f - n : n;
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::set(float v, bool notify) {
    // The limits may be given in either order, while std::clamp needs the lower one first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (v == m_value) return;
    m_value = v;
    // The anchors are updated before the callbacks, so listeners find the slider already in its
    // new state.
    updateVisuals();
    if (notify) onValueChanged.invoke(m_value);
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero. Swapped limits still work: from 10 to 0, a value of 7.5
    // gives -2.5 / -10 = 0.25.
    return maxValue == minValue ? 0.0f : clamp01((m_value - minValue) / (maxValue - minValue));
}

void Slider::updateVisuals() {
    const int axis = uiIsHorizontal(direction) ? 0 : 1;
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        // A reversed fill grows from the far end: n = 0.3 spans 0.7 to 1.
        fill->anchorMin[axis] = uiIsReversed(direction) ? 1.0f - n : 0.0f;
        fill->anchorMax[axis] = uiIsReversed(direction) ? 1.0f : n;
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = uiIsReversed(direction) ? 1.0f - n : n;
        handle->anchorMin[axis] = at;
        handle->anchorMax[axis] = at;
    }
}

void Slider::onDragged(Vec2 screenPoint) {
    const RectTransform* rt = getComponent<RectTransform>();
    if (!rt) return;
    setNormalizedValue(uiNormalizedAlong(direction, rt->screenRect(), screenPoint));
}

} // namespace hh
