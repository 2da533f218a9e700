// Graphic: a widget that draws something (an image or a text) and can catch the pointer.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/ui_widget.h"

namespace hh {

class Graphic : public UiWidget {
public:
    /// RGBA, 0 to 1; a canvas group's alpha multiplies the alpha when drawn.
    Vec4 color{1.0f};
    /// Catches the pointer, even when fully transparent: a press lands on the nearest control at or
    /// above it, and nothing beneath it is reached.
    bool raycastTarget = true;
};

} // namespace hh
