// RectTransform: where a widget sits inside its parent, in canvas units, the way a phone layout is
// described: anchors in the parent's rectangle, a pivot, an offset and a size.
//
// Canvas space has its origin at the bottom left and y up (anchors (0, 0) are the bottom-left corner);
// screen rectangles come out in pixels with the origin at the top left and y down, like the pointer.
// The object's Transform also counts, so transform tweens move and pulse widgets: its local position
// (x, y) adds to `anchoredPosition` and its local scale (x, y) scales the widget and everything below
// it about the pivot. Rotation is not used.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

/// A rectangle in screen pixels, origin top left, y down.
struct UiRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    /// Offset of the pivot from the anchors' reference point, in canvas units.
    Vec2 anchoredPosition{0.0f};
    /// Size minus the span of the anchors, in canvas units (the plain size when both anchors meet).
    Vec2 sizeDelta{100.0f, 100.0f};

    /// Anchors, pivot and offset in one call; the usual way a layout places a widget.
    void place(Vec2 anchor, Vec2 pivotPoint, Vec2 position, Vec2 size);
    /// Fills the parent, inset by `margin` canvas units on every side.
    void stretch(float margin = 0.0f);

    /// Where the widget is on screen now, from its parents and the canvas scale. Empty when it is not
    /// under a canvas.
    UiRect screenRect() const;
    /// The pivot's place in root-canvas units (y up), and a way to put the pivot at such a place (a
    /// tutorial hand over a button) by changing `anchoredPosition`.
    Vec2 canvasPivot() const;
    void setCanvasPivot(Vec2 canvasPoint);
};

} // namespace hh
