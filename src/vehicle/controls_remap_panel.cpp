/*
 * Lets the player rebind an action by pressing an input, and keeps the table in step with the
 * ActionMap. m_waitingFor holds the action being rebound; empty means no wait. beginRebind sets it
 * and captures the input, update watches the pressed keys, and finish binds the first fitting one,
 * saves and redraws. After an answer or an Escape the capture is held until the next update
 * through m_releaseNextFrame, whereas cancelRebind releases it at once.
 */
#include "vehicle/controls_remap_panel.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/input/action_map.h"
#include "platform/ui/text.h"
#include "progress/prefs_manager.h"

namespace hh {

namespace {
// Searching backwards from position 0 can match only at the start, so this is a prefix test.
bool isPad(const std::string& name) { return name.rfind("Pad", 0) == 0; }
/// The left stick's directions move the menu focus; they are no buttons to bind.
bool isStick(const std::string& name) { return name.rfind("PadStick", 0) == 0; }

// Labels come from the default bindings; an action not listed there is shown by its raw name.
std::string labelOf(const std::string& action) {
    for (const ActionBinding& d : ActionMap::defaults())
        if (d.action == action) return d.label;
    return action;
}
} // namespace

std::string ControlsRemapPanel::displayName(const std::string& input) {
    if (input.empty()) return "-";
    if (isPad(input)) return "Pad " + input.substr(3);
    return input;
}

void ControlsRemapPanel::onEnable() {
    cancelRebind();
    refresh();
    say("");
}

void ControlsRemapPanel::onDisable() {
    cancelRebind();
    // cancelRebind does nothing once an answer is in, so a release still pending from that answer
    // is carried out here. Otherwise the input could stay captured after the panel has gone.
    if (m_releaseNextFrame) engine().input().setCaptured(false);
    m_releaseNextFrame = false;
}

void ControlsRemapPanel::refresh() {
    const ActionMap& map = ActionMap::of(engine());
    for (Row& r : rows) {
        const ActionBinding* b = map.find(r.action);
        if (!b) continue;
        if (Text* t = r.keyText.get()) {
            t->text = displayName(b->key);
            if (!b->altKey.empty()) t->text += " / " + displayName(b->altKey);
        }
        if (Text* t = r.padText.get()) t->text = displayName(b->pad);
    }
}

void ControlsRemapPanel::say(const std::string& text) {
    if (Text* t = noticeText.get()) t->text = text;
}

void ControlsRemapPanel::beginRebind(const std::string& action, bool pad) {
    if (!ActionMap::of(engine()).find(action)) return;
    m_waitingFor = action;
    m_waitingPad = pad;
    // The key or button that pressed the cell is still down this frame: it is not the answer.
    m_skipFrame = true;
    engine().input().setCaptured(true);
    for (Row& r : rows) {
        if (r.action != action) continue;
        if (Text* t = (pad ? r.padText : r.keyText).get()) t->text = "...";
    }
    say(pad ? "Press a pad button for " + labelOf(action) + "  (Esc cancels)"
            : "Press a key for " + labelOf(action) + "  (Esc cancels)");
}

void ControlsRemapPanel::cancelRebind() {
    // Without a wait there is no capture to release, and a notice already on screen is left
    // standing.
    if (m_waitingFor.empty()) return;
    m_waitingFor.clear();
    engine().input().setCaptured(false);
    refresh();
    say("");
}

void ControlsRemapPanel::resetToDefaults() {
    // A pending wait is dropped first, so that the next key cannot overwrite the restored
    // defaults. It also clears the notice, so the final message has to come last.
    cancelRebind();
    ActionMap& map = ActionMap::of(engine());
    map.resetToDefaults();
    map.save(PrefsManager::store());
    refresh();
    say("Default controls restored");
}

void ControlsRemapPanel::update() {
    if (SceneObject* owner = closeWith.get(); owner && !owner->activeInHierarchy()) {
        if (SceneObject* p = panel.get()) p->setActive(false);
        return;
    }
    // This runs on the update after the answer, when the press that gave it is no longer new.
    if (m_releaseNextFrame) {
        m_releaseNextFrame = false;
        engine().input().setCaptured(false);
    }
    if (m_waitingFor.empty()) return;
    if (m_skipFrame) {
        m_skipFrame = false;
        return;
    }
    for (const std::string& k : engine().input().pressedKeys()) {
        // Escape is tested before the device filter, so it cancels a wait for a pad button as
        // well; it also means Escape itself cannot be bound here.
        if (k == "Escape") {
            m_waitingFor.clear();
            m_releaseNextFrame = true; // the Escape must not also close the screen
            refresh();
            say("Nothing changed");
            return;
        }
        // An input from the wrong device, or a stick direction, is passed over and the wait goes
        // on.
        if (isPad(k) != m_waitingPad || isStick(k)) continue;
        finish(k);
        return;
    }
}

void ControlsRemapPanel::finish(const std::string& input) {
    // The name is copied before the wait is cleared, since rebind and the notice still need it.
    const std::string action = m_waitingFor;
    m_waitingFor.clear();
    ActionMap& map = ActionMap::of(engine());
    const auto conflict = map.rebind(action, input);
    map.save(PrefsManager::store());
    // The key just bound is still a press this frame: nothing else may take it.
    m_releaseNextFrame = true;
    // Replaces the "..." in the cell, and also redraws the row of an action that has just lost
    // this input.
    refresh();
    if (conflict)
        say(displayName(input) + " now works " + labelOf(action) + "; " + labelOf(conflict->takenFrom) +
            " lost it - give it another");
    else
        say(displayName(input) + " now works " + labelOf(action));
}

} // namespace hh
