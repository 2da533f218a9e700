#include "platform/ui/key_binding.h"

#include "platform/core/engine.h"
#include "platform/input/action_map.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

#include <algorithm>

namespace hh {

std::vector<std::string> KeyBinding::allKeys() const {
    std::vector<std::string> out = keys;
    if (!action.empty()) {
        for (std::string& k : ActionMap::of(engine()).inputsOf(action)) out.push_back(std::move(k));
    }
    // While the keyboard focus is on a control, Enter and A press that one, not a bound default.
    if (const UiSystem* ui = engine().findSystem<UiSystem>(); ui && ui->focused())
        std::erase_if(out, [](const std::string& k) { return k == "Return" || k == "PadA"; });
    return out;
}

void KeyBinding::update() {
    Selectable* control = getComponent<Selectable>();
    if (!control) return;
    const Input& in = engine().input();
    const std::vector<std::string> bound = allKeys();
    const bool down = std::any_of(bound.begin(), bound.end(), [&](const std::string& k) { return in.keyHeld(k); });
    const bool pressedNow = std::any_of(bound.begin(), bound.end(), [&](const std::string& k) { return in.keyPressed(k); });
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
