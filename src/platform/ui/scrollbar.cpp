/*
 * Keeps a clamped value and handle size, and turns them into the handle's anchors along the track.
 * A drag does the reverse, from pointer to value, and then goes through the same setter.
 */
#include "platform/ui/scrollbar.h"

#include "platform/core/scene_object.h"

namespace hh {

void Scrollbar::setValue(float v) { set(v, true); }
void Scrollbar::setValueWithoutNotify(float v) { set(v, false); }

void Scrollbar::set(float v, bool notify) {
    v = clamp01(v);
    if (v == m_value) return;
    m_value = v;
    updateVisuals();
    if (notify) onValueChanged.invoke(m_value);
}

void Scrollbar::setSize(float s) {
    m_size = clamp01(s);
    updateVisuals();
}

void Scrollbar::updateVisuals() {
    RectTransform* handle = handleRect.get();
    if (!handle) return;
    const bool reversed = uiIsReversed(direction);
    const int axis = uiIsHorizontal(direction) ? 0 : 1;
    // The handle travels only the track it leaves free: value 0.5 with size 0.2 spans 0.4 to 0.6.
    const float start = m_value * (1.0f - m_size);
    handle->anchorMin[axis] = reversed ? 1.0f - start - m_size : start;
    handle->anchorMax[axis] = reversed ? 1.0f - start : start + m_size;
}

void Scrollbar::onDragged(Vec2 screenPoint) {
    const RectTransform* rt = getComponent<RectTransform>();
    // A handle filling the track has no travel, and the division below would be by zero.
    if (!rt || m_size >= 1.0f) return;
    const float along = uiNormalizedAlong(direction, rt->screenRect(), screenPoint);
    setValue((along - m_size * 0.5f) / (1.0f - m_size));
}

} // namespace hh
