/*
 * Works out how many pixels a canvas unit covers, from the scale mode and the screen size, and
 * measures the canvas by dividing the screen by it.
 */
#include "platform/ui/canvas.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"

#include <cmath>

namespace hh {

float Canvas::scaleFor(Vec2 screen) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // A zero side would break the division or the logarithm.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    // A reference of 1920x1080 on a 3840x1080 screen with match 0.5 gives w = 1, h = 0 and a scale
    // of 2^0.5, about 1.41.
    return std::exp2(lerp(w, h, clamp01(matchWidthOrHeight)));
}

float Canvas::scale() const { return scaleFor(uiScreenSize(engine())); }

Vec2 Canvas::size() const { return uiScreenSize(engine()) / scale(); }

void Canvas::attached() {
    if (UiSystem* ui = engine().findSystem<UiSystem>()) ui->canvasAdded(*this);
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        if (t->sceneObject().getComponent<Canvas>()) return false;
    }
    return true;
}

} // namespace hh
