#include "platform/ui/key_binding.h"

#include "platform/core/engine.h"
#include "platform/input/action_map.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

namespace hh {

void KeyBinding::update() {
    const Input& in = engine().input();
    // Most frames no key is down at all: nothing to read by name (this runs for every bound control).
    if (!m_holding && !in.anyKeyActive()) return;
    Selectable* control = getComponent<Selectable>();
    if (!control) return;
    // While the keyboard focus is on a control, Enter and A press that one, not a bound default.
    const UiSystem* ui = engine().findSystem<UiSystem>();
    const bool focusTakesConfirm = ui && ui->focused();
    bool down = false;
    bool pressedNow = false;
    const auto read = [&](const std::string& k) {
        if (k.empty() || (focusTakesConfirm && (k == "Return" || k == "PadA"))) return;
        down = down || in.keyHeld(k);
        pressedNow = pressedNow || in.keyPressed(k);
    };
    for (const std::string& k : keys) read(k);
    if (!action.empty()) {
        if (const ActionBinding* b = ActionMap::of(engine()).find(action)) {
            read(b->key);
            read(b->altKey);
            read(b->pad);
        }
    }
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
