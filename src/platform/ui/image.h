// Image: a coloured rectangle showing a named sprite, optionally filled only in part (progress bars).
#pragma once

#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

#include <string>

namespace hh {

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };
    /// Where a fill starts: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top.
    enum FillOrigin { kFillFromStart = 0, kFillFromEnd = 1 };

    /// The picture's name; the renderer draws it as a simple shape or icon. Empty for a plain rectangle.
    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = kFillFromStart;
    /// 0 to 1; only used by Filled images.
    float fillAmount = 1.0f;

    UiWidgetKind kind() const override { return UiWidgetKind::Image; }
    /// The part of `full` (this image's screen rectangle) that is drawn.
    UiRect filledRect(const UiRect& full) const;
};

} // namespace hh
