/*
 * Keeps on/off state, and lets turning one toggle on turn off the rest of its group. Changes go
 * through Toggle::set, which stores the state, clears the group, updates the graphic and runs
 * listeners last. Switching the others off calls set with false, so it never comes back to the
 * group.
 */
#include "platform/ui/toggle.h"

#include <algorithm>

namespace hh {

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(m_toggles.begin(), m_toggles.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

void ToggleGroup::add(Toggle& t) { m_toggles.emplace_back(t); }

void ToggleGroup::remove(Toggle& t) {
    // Also drops references whose toggle is gone.
    std::erase_if(m_toggles, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

void ToggleGroup::turnOthersOff(Toggle& on, bool notify) {
    // A copy, because a listener run by set may move toggles between groups and change m_toggles
    // during the loop.
    const std::vector<Ref<Toggle>> members = m_toggles;
    for (const Ref<Toggle>& r : members) {
        if (Toggle* t = r.get(); t && t != &on) t->set(false, notify);
    }
}

Toggle::~Toggle() {
    if (ToggleGroup* g = m_group.get()) g->remove(*this);
}

void Toggle::setGroup(ToggleGroup* group) {
    if (ToggleGroup* old = m_group.get()) old->remove(*this);
    m_group = group;
    if (group) {
        group->add(*this);
        if (m_isOn) group->turnOthersOff(*this, true);
    }
}

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::set(bool on, bool notify) {
    if (on == m_isOn) return;
    // Stored before the others go off, so their listeners already see this toggle on.
    m_isOn = on;
    if (on) {
        if (ToggleGroup* g = m_group.get()) g->turnOthersOff(*this, notify);
    }
    showGraphic();
    if (notify) onValueChanged.invoke(m_isOn);
}

void Toggle::onClicked() {
    const ToggleGroup* g = m_group.get();
    if (m_isOn && g && !g->allowSwitchOff) return;
    setIsOn(!m_isOn);
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(m_isOn);
}

} // namespace hh
