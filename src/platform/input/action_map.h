// The player's actions (steer, gas, horn, pause ...) named once, each bound to a keyboard key and a
// gamepad button. The on-screen controls, the keyboard, the pad, the bot and scripts all press these
// actions. The player can rebind any of them; the table is kept in the preference store.
#pragma once

#include "platform/core/engine.h"

#include <optional>
#include <string>
#include <vector>

namespace hh {

class Input;
class PreferenceStore;

struct ActionBinding {
    /// The action's fixed name ("gas", "steer_left").
    std::string action;
    /// What the controls screen calls it ("Gas").
    std::string label;
    /// The key the player chose (Input's key names: "W", "Space"); empty when unbound.
    std::string key;
    /// A second key that works as well (the arrow keys); dropped when the player gives it to another
    /// action, back with the defaults.
    std::string altKey;
    /// A gamepad button ("PadA", "PadLeftshoulder"); empty when unbound.
    std::string pad;
    /// The kind of mission whose controls these are ("fuel", "machine"); empty for the controls that are
    /// live on every level. Actions of two different missions are never live at once and may share inputs.
    std::string group;
};

/// Whether the two actions can be live at the same time (so one input must not work both).
inline bool liveTogether(const ActionBinding& a, const ActionBinding& b) {
    return a.group.empty() || b.group.empty() || a.group == b.group;
}

/// Which binding a key or button was taken from when it was given to another action.
struct BindingConflict {
    std::string takenFrom; // action name
    std::string input;     // the key or button
};

class ActionMap {
public:
    /// The preference key the table is stored under.
    static constexpr const char* kPrefKey = "ControlBindings";

    ActionMap() : m_bindings(defaults()) {}

    static std::vector<ActionBinding> defaults();

    /// The engine run's table, read from the preference store the first time it is asked for.
    static ActionMap& of(Engine& engine);

    const std::vector<ActionBinding>& bindings() const { return m_bindings; }
    const ActionBinding* find(const std::string& action) const;

    bool held(const Input& in, const std::string& action) const;
    bool pressed(const Input& in, const std::string& action) const;
    /// Every key and button bound to the action.
    std::vector<std::string> inputsOf(const std::string& action) const;

    /// Gives `keyOrButton` to the action (a name starting with "Pad" is a pad button, anything else a
    /// key). Any other action that had it loses it; that loss is returned so the screen can say so.
    std::optional<BindingConflict> rebind(const std::string& action, const std::string& keyOrButton);
    void resetToDefaults() { m_bindings = defaults(); }

    /// "gas=W,Up,PadA;brake=..." (action=key,altKey,pad).
    std::string serialize() const;
    /// Reads what serialize wrote; unknown actions and broken entries are skipped (the defaults stay),
    /// and each is named in `problems`.
    void parse(const std::string& text, std::vector<std::string>* problems = nullptr);

    /// Reads and writes the table in the store.
    void load(PreferenceStore& store, Engine& engine);
    void save(PreferenceStore& store) const;

private:
    ActionBinding* findMutable(const std::string& action);
    std::vector<ActionBinding> m_bindings;
};

} // namespace hh
