/*
 * Types one text per pass: Initiate clears the label, takes the text at counterText and advances
 * the counter, and the end of the typing schedules GoToNext, which runs Initiate again. When the
 * counter has reached the end of the list, the callbacks are invoked instead.
 */
#include "menu/typed_text_sequence.h"

#include "platform/tween/tween_system.h"
#include "platform/ui/text.h"

namespace hh {

TypedTextSequence::TypedTextSequence() { registerMethod("GoToNext", [this] { GoToNext(); }); }

void TypedTextSequence::Initiate() {
    Text* label = toAnimateText.get();
    if (label) label->text.clear();
    if (counterText >= static_cast<int>(toShow.size())) {
        onCompleteSequence.invoke();
        return;
    }
    const std::string& text = toShow[static_cast<size_t>(counterText)];
    ++counterText;
    if (!label) return;
    Ref<Text> target(*label);
    // A text of 40 characters at 0.05 takes 2 s.
    const float seconds = multiplier * static_cast<float>(text.size());
    tweens()
        .text(*label, text, seconds, [target](const std::string& shown) {
            if (Text* t = target.get()) t->text = shown;
        })
        .setEase(Ease::Linear)
        .onComplete([self = Ref<TypedTextSequence>(*this)] {
            if (TypedTextSequence* me = self.get()) me->invoke("GoToNext", me->delayBetween);
        });
}

} // namespace hh
