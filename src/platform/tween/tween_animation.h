// TweenAnimation: a tween set up on a scene object by its scene (a heart icon that shrinks when it is
// lost, a message box that slides in), played on its own when the object starts or by scene callbacks.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/tween/tween.h"

#include <functional>

namespace hh {

enum class TweenAnimationType { Move, LocalMove, Rotate, Scale, Fade, ShakePosition, ShakeRotation, ShakeScale };

class TweenAnimation : public Component {
public:
    TweenAnimationType animationType = TweenAnimationType::Scale;
    /// A world or local position, world Euler angles, a local scale; the strength of a shake; for a
    /// fade, x is the alpha.
    Vec3 endValue{1.0f};
    float duration = 1.0f;
    float delay = 0.0f;
    Ease ease = kDefaultEase;
    /// -1 repeats without end.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    /// Starts at `endValue` and goes to the value the object has.
    bool isFrom = false;
    /// Plays when the component starts; otherwise it waits for play().
    bool autoPlay = true;
    bool realTime = false;
    // Shakes.
    int vibrato = 10;
    float randomness = 90.0f;
    bool fadeOut = true;
    /// For a fade: the alpha of what the object shows (an image, a canvas group).
    std::function<float()> getAlpha;
    std::function<void(float)> setAlpha;
    CallbackList onComplete;

    /// Plays on from where it is; from the start when it has finished or was never made.
    void play();
    /// Back to where it started, paused.
    void rewind();
    void restart();
    Tween tween() const { return m_tween; }

    void start() override;
    void onDestroy() override { m_tween.kill(); }

private:
    void create();

    Tween m_tween;
};

} // namespace hh
