// Button: invokes `onClick` when tapped. Game buttons that also need the touch going down and up derive
// from it and extend onPressed / onReleased.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/ui/selectable.h"

namespace hh {

class Button : public Selectable {
public:
    CallbackList onClick;

    UiWidgetKind kind() const override { return UiWidgetKind::Button; }

protected:
    void onClicked() override { onClick.invoke(); }
};

} // namespace hh
