/*
 * Finds where a widget sits by climbing to its root canvas and then working the frames back down
 * to it. The screen rectangle and the pivot in canvas units are both read from that frame,
 * computed afresh on each call. Moving the pivot runs the sum the other way, turning a distance in
 * canvas units into a change of anchoredPosition.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layout.h"

#include <optional>
#include <vector>

namespace hh {

namespace {

struct Located {
    UiFrame frame;
    float canvasScale = 1.0f; // pixels per root-canvas unit
};

/// The frame of `object` from its root canvas down, or nothing when it is not under a canvas.
std::optional<Located> locate(const SceneObject& object, Vec2 screen) {
    std::vector<const SceneObject*> path;
    const Canvas* root = nullptr;
    size_t rootAt = 0;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        path.push_back(&t->sceneObject());
        if (const Canvas* c = t->sceneObject().getComponent<Canvas>()) {
            // The climb goes on past a canvas, so the outermost one ends up as root and nested
            // ones set no scale.
            root = c;
            rootAt = path.size() - 1;
        }
    }
    if (!root) return std::nullopt;
    Located at{uiCanvasFrame(*root, screen), root->scaleFor(screen)};
    // The path runs from the object upwards, so counting down applies the frame of the root's
    // child first and the object's own last.
    for (size_t i = rootAt; i-- > 0;)
        at.frame = uiChildFrame(at.frame, *path[i]);
    return at;
}

} // namespace

void RectTransform::place(Vec2 anchor, Vec2 pivotPoint, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = anchor;
    pivot = pivotPoint;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::stretch(float margin) {
    anchorMin = Vec2{0.0f};
    anchorMax = Vec2{1.0f};
    anchoredPosition = Vec2{0.0f};
    // With a margin of 10, a parent 200 units wide gives a width of 200 - 20 = 180.
    sizeDelta = Vec2{-2.0f * margin};
}

UiRect RectTransform::screenRect() const {
    const Vec2 screen = uiScreenSize(engine());
    const std::optional<Located> at = locate(sceneObject(), screen);
    return at ? uiScreenRect(at->frame, screen) : UiRect{};
}

Vec2 RectTransform::canvasPivot() const {
    const std::optional<Located> at = locate(sceneObject(), uiScreenSize(engine()));
    if (!at || at->canvasScale <= 0.0f) return Vec2{0.0f};
    const UiFrame& f = at->frame;
    return f.toPixels(f.min + (f.max - f.min) * pivot) / at->canvasScale;
}

void RectTransform::setCanvasPivot(Vec2 canvasPoint) {
    const Transform* parent = transform().parent();
    const std::optional<Located> at = parent ? locate(parent->sceneObject(), uiScreenSize(engine())) : std::nullopt;
    if (!at || at->canvasScale <= 0.0f) return;
    // One unit of anchoredPosition moves the pivot by the scales of the parents.
    const Vec2 perUnit = at->frame.scale / at->canvasScale;
    // A parent scaled to zero on an axis leaves nothing to divide by, so the offset stays as it
    // was.
    if (perUnit.x == 0.0f || perUnit.y == 0.0f) return;
    // At 2 canvas units per unit of offset, a pivot 30 units short of the point moves by 15.
    anchoredPosition += (canvasPoint - canvasPivot()) / perUnit;
}

} // namespace hh
