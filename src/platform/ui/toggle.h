// Toggle: an on/off control (settings switches, control-scheme choice). Toggles that share a
// ToggleGroup are mutually exclusive.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <vector>

namespace hh {

class Toggle;

class ToggleGroup : public Component {
public:
    /// False keeps one toggle of the group on: tapping the one that is on changes nothing.
    bool allowSwitchOff = false;

    bool anyTogglesOn() const;

private:
    friend class Toggle;
    void add(Toggle& t);
    void remove(Toggle& t);
    void turnOthersOff(Toggle& on, bool notify);
    std::vector<Ref<Toggle>> m_toggles;
};

class Toggle : public Selectable {
public:
    /// The checkmark: enabled exactly while the toggle is on.
    Ref<Graphic> graphic;
    CallbackListOf<bool> onValueChanged;

    ~Toggle() override;

    bool isOn() const { return m_isOn; }
    /// Changes the state; on a change, the other toggles of the group go off first (each telling its own
    /// listeners), then `onValueChanged` runs with the new state. The WithoutNotify form tells nobody.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    ToggleGroup* group() const { return m_group.get(); }
    void setGroup(ToggleGroup* group);

    UiWidgetKind kind() const override { return UiWidgetKind::Toggle; }
    void onEnable() override { showGraphic(); }

protected:
    void onClicked() override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic();
    bool m_isOn = false;
    Ref<ToggleGroup> m_group;
};

} // namespace hh
