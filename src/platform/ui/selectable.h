// Selectable: the base of every control the player presses (buttons, toggles, sliders, scrollbars).
//
// press(), release(), click() and drag() are what the pointer dispatch calls (press on touch down,
// drag while held, release on lift, then click when lifted over the same control), and what scripted
// play and tests call directly. A derived control extends the handling through the protected hooks.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/ui_widget.h"

namespace hh {

struct UiChain;

class Selectable : public UiWidget {
public:
    bool interactable = true;
    /// Where the keyboard and pad focus lands first on a screen (Play, Resume, Next).
    bool defaultFocus = false;

    /// Active, enabled, interactable, under an enabled canvas and not locked by a canvas group.
    bool isPressable() const;
    /// The same, with the chain of objects above already known.
    bool isPressableIn(const UiChain& chain) const;
    /// Between a press and its release.
    bool isPressed() const { return m_pressed; }

    /// Each does nothing on a control that is not pressable.
    void press();
    void click();
    /// `screenPoint` in pixels (origin top left); sliders and scrollbars follow it.
    void drag(Vec2 screenPoint);
    /// Ends a press; works even if the control stopped being pressable meanwhile.
    void release();

    /// A control hidden while held lets go, so a held pedal or hold-to-refuel button never sticks.
    /// Derived classes that override this call it.
    void onDisable() override;

protected:
    virtual void onPressed() {}
    virtual void onReleased() {}
    virtual void onClicked() {}
    virtual void onDragged(Vec2 /*screenPoint*/) {}

private:
    bool m_pressed = false;
};

} // namespace hh
