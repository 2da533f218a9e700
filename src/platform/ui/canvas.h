// Canvas: the root of an interface tree, a screen-space overlay. Its enabled flag shows and hides
// everything below it; root canvases are drawn in `sortOrder`, lower first.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    /// The screen the layout was made for; the canvas keeps this many units across as the screen changes.
    Vec2 referenceResolution{1920.0f, 1080.0f};
    /// 0 keeps the reference width, 1 the reference height, in between a blend of the two (in log space,
    /// so doubling one side and halving the other cancels out).
    float matchWidthOrHeight = 0.5f;
    /// Pixels per canvas unit in ConstantPixelSize mode.
    float scaleFactor = 1.0f;
    int sortOrder = 0;
    /// False keeps the keyboard and pad focus off this canvas: the driving controls, whose arrow keys
    /// steer rather than move a focus.
    bool keyboardNavigation = true;

    /// Pixels per canvas unit on a screen of this size.
    float scaleFor(Vec2 screenPixels) const;
    /// Pixels per canvas unit on the current screen.
    float scale() const;
    /// The canvas in its own units on the current screen.
    Vec2 size() const;
    /// True when no canvas above it: a root canvas sets the scale, a nested one only shows or hides.
    bool isRootCanvas() const;

    void attached() override;
};

} // namespace hh
