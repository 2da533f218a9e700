// Keys (and gamepad buttons) that work a control of the interface the way a finger would: a held
// control (a pedal, the horn) is pressed while a key is down; any other is clicked when a key goes down.
// Only a control that could be pressed now reacts, so a key bound on a hidden dialogue does nothing.
// A binding may name one of the player's actions instead of keys: then the keys and pad button the
// player chose for it work the control, and a rebinding applies at once.
#pragma once

#include "platform/core/component.h"

#include <string>
#include <vector>

namespace hh {

class KeyBinding : public Component {
public:
    KeyBinding() = default;
    KeyBinding(std::vector<std::string> keyNames, bool holdWhileDown) : keys(std::move(keyNames)), hold(holdWhileDown) {}
    KeyBinding(std::string actionName, std::vector<std::string> extraKeys, bool holdWhileDown)
        : keys(std::move(extraKeys)), action(std::move(actionName)), hold(holdWhileDown) {}

    /// Key names as Input stores them ("H", "Escape", "PadStart").
    std::vector<std::string> keys;
    /// One of the player's actions ("horn"); empty for keys only.
    std::string action;
    bool hold = false;

    void update() override;
    void onDisable() override;

private:
    bool m_holding = false;
};

} // namespace hh
