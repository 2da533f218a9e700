/*
 * Draws a two-point line from the moving hook to a remembered point. Hiding is a delayed call that
 * looks at the drawing flag only when it fires, so a restart need not cancel it.
 */
#include "missions/line_renderer_arrow.h"

#include "platform/core/scene_object.h"
#include "platform/render/line_renderer.h"

namespace hh {

LineRendererArrow::LineRendererArrow() {
    registerMethod("disableLineRenderer", [this] { disableLineRenderer(); });
}

void LineRendererArrow::start() {
    cachedLineRenderer = getComponent<LineRenderer>();
    invoke("disableLineRenderer", 1.0);
}

// Moves the end point only; whether the line shows stays as it was.
void LineRendererArrow::ChangeTarget(Transform& target) {
    objectToPick = &target;
    toPoint = target.position();
}

void LineRendererArrow::startDrawing(Transform& target) {
    ChangeTarget(target);
    isToDraw = true;
    if (cachedLineRenderer) cachedLineRenderer->setEnabled(true);
}

void LineRendererArrow::stopDrawing() {
    isToDraw = false;
    invoke("disableLineRenderer", 0.2);
}

void LineRendererArrow::disableLineRenderer() {
    // Drawing switched on again since the call was made keeps the line.
    if (isToDraw) return;
    if (cachedLineRenderer) cachedLineRenderer->setEnabled(false);
}

void LineRendererArrow::update() {
    // A missing hook, target or renderer leaves the line's points untouched.
    if (!isToDraw || !objectToPick || !hook || !cachedLineRenderer) return;
    cachedLineRenderer->setPosition(0, hook->position());
    cachedLineRenderer->setPosition(1, toPoint);
}

} // namespace hh
