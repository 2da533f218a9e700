// An interface button that also reports the touch going down and coming up (pedals, horn, brake).
#pragma once

#include "platform/core/callback_list.h"
#include "platform/ui/button.h"

namespace hh {

class EventTriggButton : public Button {
public:
    const CallbackList& onDown() const { return mOnDown; }
    const CallbackList& onUp() const { return mOnUp; }
    CallbackList mOnDown;
    CallbackList mOnUp;

protected:
    void onPressed() override {
        Button::onPressed();
        mOnDown.invoke();
    }
    void onReleased() override {
        Button::onReleased();
        mOnUp.invoke();
    }
};

} // namespace hh
