/*
 * Cycles one image through its pictures by a chain that restarts itself: start picks the first
 * index, showNext plays one fade sequence, and the end of that sequence advances the index and
 * calls showNext again. The callbacks hold references they test before use, so the chain ends once
 * the component or the image is gone.
 */
#include "menu/sprite_change_tween.h"

#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/image.h"

namespace hh {

void SpriteChangeTween::start() {
    // The last picture is never the first one shown.
    if (randomOrder && allSprites.size() >= 2)
        counter = engine().random().range(0, static_cast<int>(allSprites.size()) - 1);
    showNext();
}

void SpriteChangeTween::showNext() {
    Image* img = image.get();
    if (!img || allSprites.empty()) return;
    img->sprite = allSprites[static_cast<size_t>(counter) % allSprites.size()];
    Ref<Image> target(*img);
    const auto getAlpha = [target] { return target ? target->color.w : 0.0f; };
    const auto setAlpha = [target](float a) {
        if (Image* i = target.get()) i->color.w = a;
    };
    TweenSystem& t = tweens();
    Sequence seq = t.sequence();
    seq.append(t.fade(*img, getAlpha, setAlpha, 1.0f, 1.0f));
    seq.appendInterval(1.0f);
    seq.append(t.fade(*img, getAlpha, setAlpha, 0.0f, 1.0f));
    seq.onComplete([self = Ref<SpriteChangeTween>(*this)] {
        SpriteChangeTween* me = self.get();
        if (!me) return;
        // With three pictures the index runs 0, 1, 2 and back to 0.
        me->counter = me->counter + 1 >= static_cast<int>(me->allSprites.size()) ? 0 : me->counter + 1;
        me->showNext();
    });
}

} // namespace hh
