// Text: a label. Sizes are in canvas units, so the text scales with the canvas; it never shrinks to fit.
#pragma once

#include "platform/ui/graphic.h"

#include <string>

namespace hh {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    Text() { color = Vec4{0.196f, 0.196f, 0.196f, 1.0f}; }

    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::MiddleCenter;

    UiWidgetKind kind() const override { return UiWidgetKind::Text; }
};

} // namespace hh
