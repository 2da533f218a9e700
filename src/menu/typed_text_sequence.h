// Types a list of texts into a label one after the other (an intro, a hint line), then invokes its
// callback list. It runs through its list once: started again after the end it only clears the label
// and invokes the list again.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace hh {

class Text;

class TypedTextSequence : public Component {
public:
    TypedTextSequence();

    std::vector<std::string> toShow;
    Ref<Text> toAnimateText;
    /// Seconds per character.
    float multiplier = 0.05f;
    float delayBetween = 1.0f;
    CallbackList onCompleteSequence;

    void start() override { Initiate(); }
    void Initiate();

    int shownCount() const { return counterText; }

private:
    void GoToNext() { Initiate(); }
    int counterText = 0;
};

} // namespace hh
