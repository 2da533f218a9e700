// Keys (and gamepad buttons) that work a control of the interface the way a finger would: a held
// control (a pedal, the horn) is pressed while a key is down; any other is clicked when a key goes down.
// Only a control that could be pressed now reacts, so a key bound on a hidden dialogue does nothing.
#pragma once

#include "platform/core/component.h"

#include <string>
#include <vector>

namespace hh {

class KeyBinding : public Component {
public:
    KeyBinding() = default;
    KeyBinding(std::vector<std::string> keyNames, bool holdWhileDown) : keys(std::move(keyNames)), hold(holdWhileDown) {}

    /// Key names as Input stores them ("H", "Escape", "PadStart").
    std::vector<std::string> keys;
    bool hold = false;

    void update() override;
    void onDisable() override;

private:
    bool m_holding = false;
};

} // namespace hh
