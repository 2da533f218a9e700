/*
 * Builds a tween from the component's fields and keeps its handle for playback. The tween is made
 * with auto-kill off, so the handle stays active after the end and play() can tell a finished
 * tween from a paused one. start(), play() and restart() create it only when the handle is
 * inactive.
 */
#include "platform/tween/tween_animation.h"

#include "platform/core/transform.h"
#include "platform/tween/tween_system.h"

namespace hh {

void TweenAnimation::create() {
    TweenSystem& tw = engine().system<TweenSystem>();
    Transform& t = transform();
    switch (animationType) {
    case TweenAnimationType::Move: m_tween = tw.move(t, endValue, duration); break;
    case TweenAnimationType::LocalMove: m_tween = tw.moveLocal(t, endValue, duration); break;
    case TweenAnimationType::Rotate: m_tween = tw.rotate(t, endValue, duration); break;
    case TweenAnimationType::Scale: m_tween = tw.scale(t, endValue, duration); break;
    case TweenAnimationType::Fade:
        if (!getAlpha || !setAlpha) {
            engine().log().errorf("{}: a fade animation needs its alpha getter and setter", describe());
            // `m_tween` stays inactive here, so the playback calls that follow do nothing.
            return;
        }
        m_tween = tw.fade(*this, getAlpha, setAlpha, endValue.x, duration);
        break;
    case TweenAnimationType::ShakePosition:
        m_tween = tw.shakePosition(t, duration, endValue, vibrato, randomness, fadeOut);
        break;
    case TweenAnimationType::ShakeRotation:
        m_tween = tw.shakeRotation(t, duration, endValue, vibrato, randomness, fadeOut);
        break;
    case TweenAnimationType::ShakeScale:
        m_tween = tw.shakeScale(t, duration, endValue, vibrato, randomness, fadeOut);
        break;
    }
    // Kept when finished, so the scene can rewind and replay it.
    m_tween.setDelay(delay).setLoops(loops, loopType).setUpdate(realTime).setAutoKill(false);
    // The callback captures `this`; onDestroy() kills the tween, after which it no longer
    // completes.
    m_tween.onComplete([this] { onComplete.invoke(); });
    const bool shake = animationType == TweenAnimationType::ShakePosition ||
                       animationType == TweenAnimationType::ShakeRotation ||
                       animationType == TweenAnimationType::ShakeScale;
    if (!shake) m_tween.setEase(ease); // a shake keeps its even pace
    // This has no effect on shakes, since only property tweens override makeFrom().
    if (isFrom) m_tween.from();
    if (!autoPlay) m_tween.pause();
}

void TweenAnimation::start() {
    // play() may have made the tween before this runs. A second one would run beside it, because
    // the system keeps the first alive even without a handle.
    if (!m_tween.isActive()) create();
}

void TweenAnimation::play() {
    if (!m_tween.isActive()) {
        create();
        // create() leaves the tween paused when `autoPlay` is off, so it has to be started here.
        m_tween.play();
    } else if (m_tween.isComplete()) {
        m_tween.restart();
    } else {
        m_tween.play();
    }
}

void TweenAnimation::rewind() { m_tween.rewind(); }

void TweenAnimation::restart() {
    if (!m_tween.isActive()) create();
    m_tween.restart();
}

} // namespace hh
