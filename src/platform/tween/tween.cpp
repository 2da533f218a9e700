/*
 * Forwards handle calls to the shared core. A call locks the weak pointer first, and the strong
 * reference keeps the core alive while callbacks run; with the core gone, queries return false or
 * 0 and setters just return the handle for chaining. Playback controls also ignore steps of a
 * sequence, because the sequence sets their position. The sequence builders all come down to
 * place(), which puts one step at one time on the timeline.
 */
#include "platform/tween/tween.h"

#include "platform/core/transform.h"
#include "platform/tween/tween_core.h"

namespace hh {

TweenTarget::TweenTarget(const Transform& transform) : m_key(&transform), m_token(transform.lifeToken()) {}

bool Tween::isActive() const {
    auto c = lock();
    return c && !c->killed;
}

bool Tween::isPlaying() const {
    auto c = lock();
    return c && !c->killed && !c->completed && c->playing;
}

bool Tween::isComplete() const {
    auto c = lock();
    return c && c->completed;
}

float Tween::duration() const {
    auto c = lock();
    return c ? c->duration : 0.0f;
}

Tween& Tween::setEase(Ease ease) {
    if (auto c = lock()) c->ease = ease;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    if (auto c = lock()) c->delay = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

// A count of 0 is taken as 1, and any negative count as endless.
Tween& Tween::setLoops(int count, LoopType type) {
    if (auto c = lock()) {
        // Inside a sequence a step must end.
        c->loops = count < 0 ? (c->nested ? 1 : -1) : (count == 0 ? 1 : count);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::setUpdate(bool realTime) {
    if (auto c = lock()) c->realTime = realTime;
    return *this;
}

Tween& Tween::setAutoKill(bool autoKill) {
    if (auto c = lock()) c->autoKill = autoKill;
    return *this;
}

Tween& Tween::setTarget(TweenTarget target) {
    if (auto c = lock()) c->target = std::move(target);
    return *this;
}

Tween& Tween::from() {
    // Takes effect at once for property tweens: the start value is read now, not after the delay,
    // and the given value shows during the delay.
    if (auto c = lock()) c->makeFrom();
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    if (auto c = lock()) c->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::onUpdate(std::function<void()> callback) {
    if (auto c = lock()) c->onUpdate = std::move(callback);
    return *this;
}

void Tween::pause() {
    if (auto c = lock(); c && !c->nested) c->playing = false;
}

void Tween::play() {
    if (auto c = lock(); c && !c->nested) c->playing = true;
}

void Tween::rewind() {
    if (auto c = lock(); c && !c->nested && !c->killed) {
        c->rewind();
        c->playing = false;
    }
}

void Tween::restart() {
    if (auto c = lock(); c && !c->nested && !c->killed) {
        // The core returns to position 0, so the delay is waited out again.
        c->rewind();
        c->playing = true;
    }
}

void Tween::kill(bool complete) {
    if (auto c = lock(); c && !c->nested) c->kill(complete);
}

Sequence& Sequence::place(double at, const Tween& tween, bool moveJoinPoint) {
    auto seq = std::static_pointer_cast<tween_detail::SequenceCore>(lock());
    auto step = tween.lock();
    // The join point moves only if the step was accepted, so a refused tween does not shift a
    // later join().
    if (seq && step && seq->add(at, step) && moveJoinPoint) seq->joinPoint = at;
    return *this;
}

Sequence& Sequence::append(const Tween& tween) {
    auto c = lock();
    // With 2 seconds laid out, a 1 second tween goes at 2, the join point becomes 2 and the
    // duration 3.
    return c ? place(c->duration, tween, true) : *this;
}

Sequence& Sequence::join(const Tween& tween) {
    auto c = std::static_pointer_cast<tween_detail::SequenceCore>(lock());
    return c ? place(c->joinPoint, tween, false) : *this;
}

Sequence& Sequence::insert(float seconds, const Tween& tween) { return place(seconds, tween, true); }

Sequence& Sequence::appendInterval(float seconds) {
    auto c = std::static_pointer_cast<tween_detail::SequenceCore>(lock());
    if (c && seconds > 0.0f) {
        // An interval adds no step, only length. The join point moves to its beginning, so a
        // join() right after it runs during the pause.
        c->joinPoint = c->duration;
        c->duration += seconds;
    }
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> callback) {
    auto c = lock();
    if (!c) return *this;
    auto step = std::make_shared<tween_detail::EmptyTween>();
    step->onComplete = std::move(callback);
    // The step has no length and fires when the timeline reaches it. Leaving the join point alone
    // lets a following join() still line up with the step before the callback.
    place(c->duration, Tween(step), false);
    return *this;
}

} // namespace hh
