/*
 * Keeps one current state and moves it by triggers, bools and elapsed time. Triggers go through
 * enter(), while update() hands a timed state over on its own; after a successful move both settle
 * the bool transitions through applyBools(), as setBool() does directly. States have to be added
 * before a trigger can enter them, since enter() ignores names it cannot find.
 */
#include "platform/anim/animator.h"

#include "platform/core/engine.h"

namespace hh {

void Animator::addState(const std::string& name, float length, const std::string& next, bool final) {
    if (m_states.empty()) m_current = name;
    m_states.push_back(State{name, length, next, final});
}

void Animator::addTriggerTransition(const std::string& trigger, const std::string& toState) {
    m_triggers[trigger] = toState;
}

void Animator::addBoolTransition(const std::string& param, bool value, const std::string& fromState,
                                 const std::string& toState) {
    m_boolTransitions.push_back({param, value, fromState, toState});
    // Registers the parameter for hasParameter() without overwriting a value that was set earlier.
    m_bools.try_emplace(param, false);
}

const Animator::State* Animator::find(const std::string& name) const {
    for (const State& s : m_states) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

// Entering the current state again is allowed and restarts its time. A final state refuses every
// trigger.
void Animator::enter(const std::string& name) {
    const State* from = find(m_current);
    if (from && from->final) return;
    if (!find(name)) return;
    // A timed state returns to where it was entered from, not to another timed state.
    if (from && from->length <= 0.0f) m_previous = m_current;
    m_current = name;
    m_stateTime = 0.0f;
    applyBools();
}

void Animator::applyBools() {
    // One move can enable another, so the scan restarts after each, in the order the transitions
    // were added. The limit of four moves stops bools that lead round in a circle from hanging the
    // frame.
    for (int guard = 0; guard < 4; ++guard) {
        bool moved = false;
        for (const BoolTransition& t : m_boolTransitions) {
            if (t.from == m_current && getBool(t.param) == t.value) {
                m_current = t.to;
                m_stateTime = 0.0f;
                moved = true;
                break;
            }
        }
        if (!moved) return;
    }
}

void Animator::setTrigger(const std::string& trigger) {
    // Counted even when no transition exists or a final state refuses it.
    ++m_fired[trigger];
    if (auto it = m_triggers.find(trigger); it != m_triggers.end()) enter(it->second);
}

void Animator::setBool(const std::string& param, bool value) {
    m_bools[param] = value;
    const State* s = find(m_current);
    if (s && s->final) return;
    applyBools();
}

bool Animator::getBool(const std::string& param) const {
    auto it = m_bools.find(param);
    return it != m_bools.end() && it->second;
}

bool Animator::hasParameter(const std::string& param) const {
    return m_bools.count(param) > 0 || m_triggers.count(param) > 0;
}

int Animator::triggerCount(const std::string& trigger) const {
    auto it = m_fired.find(trigger);
    return it == m_fired.end() ? 0 : it->second;
}

void Animator::update() {
    m_stateTime += engine().time().deltaTime();
    const State* s = find(m_current);
    if (!s || s->final || s->length <= 0.0f || m_stateTime < s->length) return;
    // With "Idle" (length 0) and "Wave" (length 0.5, no next), a trigger stores "Idle" as
    // previous, and the first update at or past 0.5 s returns there.
    const std::string next = s->next.empty() ? m_previous : s->next;
    // With nowhere else to go, the timed state plays again from zero.
    if (next.empty() || next == m_current) {
        m_stateTime = 0.0f;
        return;
    }
    m_current = next;
    m_stateTime = 0.0f;
    applyBools();
}

} // namespace hh
