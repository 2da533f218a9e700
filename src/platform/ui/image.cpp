#include "platform/ui/image.h"

namespace hh {

UiRect Image::filledRect(const UiRect& full) const {
    if (type != Type::Filled) return full;
    const float f = clamp01(fillAmount);
    UiRect r = full;
    if (fillMethod == FillMethod::Horizontal) {
        r.width = full.width * f;
        if (fillOrigin == kFillFromEnd) r.x = full.x + full.width - r.width;
    } else {
        // Vertical fills start at the bottom; screen y grows downwards.
        r.height = full.height * f;
        if (fillOrigin == kFillFromStart) r.y = full.y + full.height - r.height;
    }
    return r;
}

} // namespace hh
