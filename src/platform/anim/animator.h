// Animator: a small animation state machine. States are named (a figure's "Idle", "Walk", "Run");
// trigger and bool parameters move it between them, and a state with a length hands over to its
// next state when it has played that long. What a state looks like is drawn by whoever reads it
// (a figure swinging its limbs by the state's time).
#pragma once

#include "platform/core/component.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace hh {

class Animator : public Component {
public:
    /// A state: `length` 0 loops until a parameter changes it; otherwise it goes to `next` (or, when
    /// `next` is empty, back to the state it came from) after `length` seconds. A final state never
    /// leaves (a fallen figure).
    struct State {
        std::string name;
        float length = 0.0f;
        std::string next;
        bool final = false;
    };

    /// The first state added is where the animator starts.
    void addState(const std::string& name, float length = 0.0f, const std::string& next = "", bool final = false);
    /// Firing `trigger` in any state enters `toState`.
    void addTriggerTransition(const std::string& trigger, const std::string& toState);
    /// While in `fromState`, the bool `param` taking `value` enters `toState` (also when the bool was
    /// set before the state was entered).
    void addBoolTransition(const std::string& param, bool value, const std::string& fromState,
                           const std::string& toState);

    void setTrigger(const std::string& trigger);
    void setBool(const std::string& param, bool value);
    bool getBool(const std::string& param) const;
    bool hasParameter(const std::string& param) const;

    const std::string& currentState() const { return m_current; }
    bool isInState(const std::string& name) const { return m_current == name; }
    /// Seconds in the current state (game time).
    float stateTime() const { return m_stateTime; }
    /// How many times a trigger has been fired, for the scene's own checks.
    int triggerCount(const std::string& trigger) const;

    void update() override;

private:
    struct BoolTransition {
        std::string param;
        bool value;
        std::string from, to;
    };
    const State* find(const std::string& name) const;
    void enter(const std::string& name);
    void applyBools();

    std::vector<State> m_states;
    std::unordered_map<std::string, std::string> m_triggers;
    std::vector<BoolTransition> m_boolTransitions;
    std::unordered_map<std::string, bool> m_bools;
    std::unordered_map<std::string, int> m_fired;
    std::string m_current;
    std::string m_previous;
    float m_stateTime = 0.0f;
};

} // namespace hh
