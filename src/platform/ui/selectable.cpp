/*
 * Lets presses, clicks and drags through to the derived control's hooks only while it is
 * pressable. A release depends on the pressed flag alone, so each press is ended at most once.
 */
#include "platform/ui/selectable.h"

#include "platform/core/scene_object.h"
#include "platform/ui/ui_hierarchy.h"

namespace hh {

bool Selectable::isPressable() const {
    return isActiveAndEnabled() && interactable && isPressableIn(uiChainOf(sceneObject()));
}

bool Selectable::isPressableIn(const UiChain& chain) const {
    return isActiveAndEnabled() && interactable && chain.root && chain.canvasesEnabled && chain.interactable;
}

void Selectable::press() {
    if (!isPressable()) return;
    m_pressed = true;
    onPressed();
}

void Selectable::release() {
    if (!m_pressed) return;
    // Cleared before the hook runs, so a nested release() returns at once.
    m_pressed = false;
    onReleased();
}

void Selectable::click() {
    if (isPressable()) onClicked();
}

void Selectable::drag(Vec2 screenPoint) {
    if (isPressable()) onDragged(screenPoint);
}

void Selectable::onDisable() { release(); }

} // namespace hh
