/*
 * Holds the table that turns action names into keys and pad buttons, and keeps it as one line of
 * text in the preference store. A table starts from the defaults, and the stored text is laid over
 * them when the engine run first asks for it. Queries look the action up by name and ask the input
 * about each slot that is filled. Rebinding changes only the table in memory, so `save` must
 * follow for the change to last.
 */
#include "platform/input/action_map.h"

#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace hh {

namespace {

/// Engine run state: the table and whether it has been read from the store yet.
struct ActionMapState {
    ActionMap map;
    bool loaded = false;
};

// Case matters, and the prefix alone decides: `rebind` picks the slot by it and `parse` refuses
// names in the wrong one.
bool isPadName(const std::string& name) { return name.rfind("Pad", 0) == 0; }

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) out.push_back(part);
    // getline reports no empty field after a last separator, so it is added here. "W,Up," must
    // give three parts, the third empty, or `parse` would reject each action without a pad button.
    if (!s.empty() && s.back() == sep) out.emplace_back();
    return out;
}

/// Names a key field can hold: letters, digits and a few punctuation-free words, nothing that would
/// break the stored format.
bool validInputName(const std::string& name) {
    // An empty name passes, as an unbound slot is stored that way; `rebind` turns empty input away
    // itself. Letters and digits alone keep ';', '=' and ',' out of the text.
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

} // namespace

// Each row reads action, label, key, second key, pad button, group. PadPaddle1 appears under fuel,
// food, machine and transporter, which is allowed since those groups are never live together. A
// new row must not share an input with an ungrouped action or one of its own group. Renaming an
// action orphans its stored binding, which `parse` then reports as unknown.
std::vector<ActionBinding> ActionMap::defaults() {
    return {
        {"steer_left", "Steer left", "A", "Left", "PadDpleft", ""},
        {"steer_right", "Steer right", "D", "Right", "PadDpright", ""},
        {"gas", "Gas", "W", "Up", "", ""},
        {"brake", "Brake", "S", "Down", "", ""},
        {"handbrake", "Handbrake", "Space", "", "PadA", ""},
        {"shift_up", "Shift up", "E", "", "PadRightstick", ""},
        {"shift_down", "Shift down", "Q", "", "PadLeftstick", ""},
        {"reverse", "Reverse gear", "V", "", "PadDpdown", ""},
        {"horn", "Horn", "H", "", "PadB", ""},
        {"lights", "Lights", "L", "", "PadX", ""},
        {"indicator_left", "Left indicator", "Z", "", "PadLeftshoulder", ""},
        {"indicator_right", "Right indicator", "C", "", "PadRightshoulder", ""},
        {"hazard", "Hazard lights", "X", "", "PadDpup", ""},
        {"engine", "Engine", "I", "", "PadY", ""},
        {"pause", "Pause", "P", "Escape", "PadStart", ""},
        {"camera", "Camera view", "F2", "", "PadBack", ""},
        // Mission controls: live only in their kind of mission, so missions share the pad's spare buttons.
        {"refuel", "Refuel (hold)", "F", "", "PadPaddle1", "fuel"},
        {"deliver", "Deliver food", "B", "", "PadPaddle1", "food"},
        // The machines of forklift and crane levels: the forks or the crane's hook, the jib, the trolley.
        {"lift_up", "Forks / hook up", "PageUp", "", "PadPaddle1", "machine"},
        {"lift_down", "Forks / hook down", "PageDown", "", "PadPaddle2", "machine"},
        {"jib_left", "Crane turn left", "J", "", "PadPaddle3", "machine"},
        {"jib_right", "Crane turn right", "K", "", "PadPaddle4", "machine"},
        {"trolley_out", "Trolley out (to the jib's end)", "End", "", "PadMisc1", "machine"},
        {"trolley_in", "Trolley in (home to the tower)", "Home", "", "PadTouchpad", "machine"},
        {"ramp_lower", "Lower ramp", "T", "", "PadPaddle1", "transporter"},
        {"ramp_raise", "Raise ramp", "Y", "", "PadPaddle2", "transporter"},
        {"rear_doors", "Rear doors", "O", "", "PadPaddle3", "transporter"},
    };
}

ActionMap& ActionMap::of(Engine& engine) {
    ActionMapState& s = engine.runState<ActionMapState>();
    if (!s.loaded) {
        // Set whether or not a store is found, so the lookup happens once per run and later calls
        // keep the player's unsaved changes.
        s.loaded = true;
        if (auto* store = engine.findSystem<PreferenceStore>()) s.map.load(*store, engine);
    }
    return s.map;
}

// The pointer goes into the table itself, so don't hold it across `resetToDefaults`, which
// replaces the rows.
const ActionBinding* ActionMap::find(const std::string& action) const {
    for (const ActionBinding& b : m_bindings)
        if (b.action == action) return &b;
    return nullptr;
}

ActionBinding* ActionMap::findMutable(const std::string& action) {
    return const_cast<ActionBinding*>(static_cast<const ActionMap*>(this)->find(action));
}

std::vector<std::string> ActionMap::inputsOf(const std::string& action) const {
    std::vector<std::string> out;
    if (const ActionBinding* b = find(action)) {
        for (const std::string* k : {&b->key, &b->altKey, &b->pad})
            if (!k->empty()) out.push_back(*k);
    }
    return out;
}

bool ActionMap::held(const Input& in, const std::string& action) const {
    const ActionBinding* b = find(action);
    if (!b) return false;
    // Empty slots are skipped, so an unbound one never reaches the input as a key name.
    return (!b->key.empty() && in.keyHeld(b->key)) || (!b->altKey.empty() && in.keyHeld(b->altKey)) ||
           (!b->pad.empty() && in.keyHeld(b->pad));
}

bool ActionMap::pressed(const Input& in, const std::string& action) const {
    const ActionBinding* b = find(action);
    if (!b) return false;
    return (!b->key.empty() && in.keyPressed(b->key)) || (!b->altKey.empty() && in.keyPressed(b->altKey)) ||
           (!b->pad.empty() && in.keyPressed(b->pad));
}

// Giving "Up" to the horn clears the second key of gas, makes "Up" the horn's key in place of "H",
// and returns gas with "Up". A refused call changes nothing and returns nullopt, just as a rebind
// that took nothing does.
std::optional<BindingConflict> ActionMap::rebind(const std::string& action, const std::string& input) {
    ActionBinding* target = findMutable(action);
    if (!target || input.empty() || !validInputName(input)) return std::nullopt;
    std::optional<BindingConflict> conflict;
    for (ActionBinding& b : m_bindings) {
        for (std::string* slot : {&b.key, &b.altKey, &b.pad}) {
            if (*slot != input) continue;
            if (&b == target) continue; // already its own
            // PadPaddle1 given to "refuel" leaves "deliver" and "lift_up" theirs, whereas an
            // ungrouped action would take it from both.
            if (!liveTogether(b, *target)) continue; // never live at once: both may keep it
            slot->clear();
            conflict = BindingConflict{b.action, input};
        }
    }
    if (isPadName(input)) {
        target->pad = input;
    } else {
        // Giving gas its own second key "Up" moves it to the main slot, and "W" is dropped.
        if (target->altKey == input) target->altKey.clear(); // no use binding one key twice
        target->key = input;
    }
    return conflict;
}

std::string ActionMap::serialize() const {
    std::string out;
    for (const ActionBinding& b : m_bindings) {
        if (!out.empty()) out += ';';
        // Empty slots keep their commas, so there are three fields per action, as `parse` demands:
        // the default gas row gives "gas=W,Up,". Labels and groups are not stored and come from
        // the defaults.
        out += b.action + "=" + b.key + "," + b.altKey + "," + b.pad;
    }
    return out;
}

// Works on top of the current table: actions the text doesn't mention keep what they have, and a
// repeated action takes its last valid entry.
void ActionMap::parse(const std::string& text, std::vector<std::string>* problems) {
    const auto problem = [&](std::string what) {
        if (problems) problems->push_back(std::move(what));
    };
    for (const std::string& entry : split(text, ';')) {
        if (entry.empty()) continue;
        const auto eq = entry.find('=');
        if (eq == std::string::npos) {
            problem("'" + entry + "' has no '='");
            continue;
        }
        const std::string action = entry.substr(0, eq);
        ActionBinding* b = findMutable(action);
        if (!b) {
            problem("unknown action '" + action + "'");
            continue;
        }
        const std::vector<std::string> parts = split(entry.substr(eq + 1), ',');
        // The count is tested first because the later tests index the parts. "gas=W,Up" has two
        // parts and fails, as does a pad name in a key slot or a key in the pad slot.
        if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), validInputName) || isPadName(parts[0]) ||
            isPadName(parts[1]) || (!parts[2].empty() && !isPadName(parts[2]))) {
            problem("action '" + action + "' has a broken binding '" + entry.substr(eq + 1) + "'");
            continue;
        }
        // Reached only when the whole entry is valid, so a broken one never leaves a binding half
        // changed.
        b->key = parts[0];
        b->altKey = parts[1];
        b->pad = parts[2];
    }
}

void ActionMap::load(PreferenceStore& store, Engine& engine) {
    // With nothing stored the table stays as it is, and no problem is logged.
    if (!store.hasKey(kPrefKey)) return;
    std::vector<std::string> problems;
    parse(store.getString(kPrefKey), &problems);
    for (const std::string& p : problems)
        engine.log().error("preference " + std::string(kPrefKey) + ": " + p + "; that action keeps its default keys");
}

void ActionMap::save(PreferenceStore& store) const { store.setString(kPrefKey, serialize()); }

} // namespace hh
