// The controls screen's binding table: every action with its key and pad button. Pressing a row's key
// (or pad) cell waits for the next key (or pad button) and gives it to that action; an action that
// had it loses it and the screen says so. "Reset to defaults" brings the shipped bindings back. Every
// change is stored at once and works at once.
#pragma once

#include "platform/core/component.h"

#include <string>
#include <vector>

namespace hh {

class Text;

class ControlsRemapPanel : public Component {
public:
    struct Row {
        std::string action;
        Ref<Text> keyText;
        Ref<Text> padText;
    };
    std::vector<Row> rows;
    /// Says what is awaited, what was bound and what was taken from where.
    Ref<SceneObject> panel;
    Ref<Text> noticeText;
    /// The screen it was opened from: when that one goes (the back key), this one closes too.
    Ref<SceneObject> closeWith;

    /// The row's cell was pressed: the next key (pad: the next pad button) is bound to the action.
    void beginRebind(const std::string& action, bool pad);
    void cancelRebind();
    void resetToDefaults();
    bool waiting() const { return !m_waitingFor.empty(); }

    void onEnable() override;
    void onDisable() override;
    void update() override;

    /// How a key or button is written in the table: "Space", "Pad A", "-" when unbound.
    static std::string displayName(const std::string& input);

private:
    void refresh();
    void finish(const std::string& input);
    void say(const std::string& text);
    std::string m_waitingFor;
    bool m_waitingPad = false;
    bool m_skipFrame = false;
    bool m_releaseNextFrame = false;
};

} // namespace hh
