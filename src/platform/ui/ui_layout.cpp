/*
 * Turns anchors, pivots and scales into frames, parent before child, and frames into screen
 * rectangles. Layout stays in unscaled units with y up; scale and offset carry the mapping to
 * pixels.
 */
#include "platform/ui/ui_layout.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace hh {

UiFrame uiCanvasFrame(const Canvas& canvas, Vec2 screenPixels) {
    const float s = canvas.scaleFor(screenPixels);
    UiFrame f;
    // A zero scale gives an empty frame instead of a division by zero.
    f.max = s > 0.0f ? screenPixels / s : Vec2{0.0f};
    f.scale = Vec2{s};
    return f;
}

UiFrame uiChildFrame(const UiFrame& parent, const SceneObject& child) {
    const RectTransform* rt = child.getComponent<RectTransform>();
    if (!rt) return parent;
    const Vec2 size = parent.max - parent.min;
    const Vec2 anchorLo = parent.min + size * rt->anchorMin;
    const Vec2 anchorHi = parent.min + size * rt->anchorMax;
    const Vec3& lp = child.transform().localPosition();
    const Vec3& ls = child.transform().localScale();
    // Equal anchors leave sizeDelta as the whole size; spread anchors add their span.
    const Vec2 ownSize = (anchorHi - anchorLo) + rt->sizeDelta;
    const Vec2 pivot = anchorLo + (anchorHi - anchorLo) * rt->pivot + rt->anchoredPosition + Vec2{lp.x, lp.y};

    UiFrame f;
    f.min = pivot - ownSize * rt->pivot;
    f.max = f.min + ownSize;
    // The local scale shrinks or grows the widget and its children about the pivot.
    const Vec2 s{ls.x, ls.y};
    f.scale = parent.scale * s;
    // Keeps the pivot's pixel fixed: parent scale 2, pivot 100 and local scale 0.5 give offset 100
    // and scale 1, so the pivot stays at pixel 200.
    f.offset = parent.offset + parent.scale * pivot * (Vec2{1.0f} - s);
    return f;
}

UiRect uiScreenRect(const UiFrame& frame, Vec2 screenPixels) {
    const Vec2 a = frame.toPixels(frame.min);
    const Vec2 b = frame.toPixels(frame.max);
    const Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    // Flips y: on a 720 pixel high screen, a top edge at 700 becomes y 20.
    return UiRect{lo.x, screenPixels.y - hi.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 uiScreenSize(const Engine& engine) {
    const UiSystem* ui = engine.findSystem<UiSystem>();
    return ui ? ui->screenSize() : UiSystem::kHeadlessScreen;
}

} // namespace hh
