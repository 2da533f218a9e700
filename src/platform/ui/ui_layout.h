// The layout step shared by RectTransform and the interface system: from a parent's frame to a
// child's, and from a frame to screen pixels.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace hh {

class Canvas;
class Engine;
class SceneObject;

/// An object's rectangle in its own (unscaled) units, y up, and the mapping from those units to
/// bottom-left-origin screen pixels.
struct UiFrame {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 scale{1.0f};  // pixels per local unit
    Vec2 offset{0.0f}; // pixel position of local (0, 0)

    Vec2 toPixels(Vec2 local) const { return local * scale + offset; }
};

/// The root canvas on a screen of this size: the whole screen, in canvas units.
UiFrame uiCanvasFrame(const Canvas& canvas, Vec2 screenPixels);
/// The frame of `child` inside its parent's frame: laid out by its RectTransform, or the parent's own
/// frame for an object without one.
UiFrame uiChildFrame(const UiFrame& parent, const SceneObject& child);
/// A frame as a screen rectangle, origin top left.
UiRect uiScreenRect(const UiFrame& frame, Vec2 screenPixels);

/// The screen the interface is drawn on: the interface system's, or the headless default.
Vec2 uiScreenSize(const Engine& engine);

} // namespace hh
