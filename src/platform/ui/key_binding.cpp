#include "platform/ui/key_binding.h"

#include "platform/core/engine.h"
#include "platform/ui/selectable.h"

#include <algorithm>

namespace hh {

void KeyBinding::update() {
    Selectable* control = getComponent<Selectable>();
    if (!control) return;
    const Input& in = engine().input();
    const bool down = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return in.keyHeld(k); });
    const bool pressedNow = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return in.keyPressed(k); });
    if (hold) {
        if (pressedNow && !m_holding && control->isPressable()) {
            control->press();
            m_holding = true;
        } else if (!down && m_holding) {
            control->release();
            m_holding = false;
        }
        return;
    }
    if (pressedNow && control->isPressable()) {
        control->press();
        control->release();
        control->click();
    }
}

void KeyBinding::onDisable() {
    if (!m_holding) return;
    m_holding = false;
    if (Selectable* control = getComponent<Selectable>()) control->release();
}

} // namespace hh
