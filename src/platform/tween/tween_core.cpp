/*
 * Runs the timeline of tweens, shakes and sequences. advance() moves a top-level tween's position,
 * goTo() turns that into a loop number and a progress within the loop, and render() shows it;
 * start values are captured once, when the delay has first passed. A sequence is a tween whose
 * render() calls goTo() on its steps, so steps never go through advance(). A lost target is only
 * flagged by goTo() and finish(), and the caller decides what follows.
 */
#include "platform/tween/tween_core.h"

#include "platform/core/random.h"
#include "platform/core/transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hh::tween_detail {

double TweenCore::totalDuration() const {
    // With no finite end, goTo() never clamps from above and advance() never completes the tween.
    if (loops < 0) return std::numeric_limits<double>::infinity();
    // The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5.
    return static_cast<double>(delay) + static_cast<double>(duration) * loops;
}

void TweenCore::goTo(double pos) {
    if (!target.alive()) {
        targetLost = true;
        return;
    }
    pos = std::clamp(pos, 0.0, totalDuration());
    position = pos;
    if (pos < delay) {
        // Start values exist this early only after from() or when moving back, and then they must
        // show during the delay.
        if (m_captured) renderStart();
        return;
    }
    if (!m_captured) {
        m_captured = true;
        capture();
    }
    const double e = pos - delay;
    std::int64_t loop = 0;
    float t = 1.0f;
    // The very end is the last loop at t = 1. With duration 2 and 3 loops, e = 6 would otherwise
    // come out as loop 3 at t = 0. This branch also keeps a zero duration out of the division
    // below.
    if (duration <= 0.0f || (loops >= 0 && e >= static_cast<double>(duration) * loops)) {
        loop = loops > 0 ? loops - 1 : 0;
    } else {
        // With duration 2, e = 3 gives loop 1 at t = 0.5.
        const double whole = std::floor(e / duration);
        loop = static_cast<std::int64_t>(whole);
        t = static_cast<float>((e - whole * duration) / duration);
    }
    render(loop, t);
    // Set only after render(), because a sequence compares the new loop with the old `m_loop` to
    // notice that it crossed a loop end.
    m_loop = loop;
    if (onUpdate) onUpdate();
}

void TweenCore::finish() {
    if (!target.alive()) {
        targetLost = true;
        return;
    }
    if (loops >= 0) {
        goTo(totalDuration());
        return;
    }
    if (!m_captured) {
        m_captured = true;
        capture();
    }
    // An endless tween ends where a forward pass ends.
    std::int64_t loop = m_loop;
    // An odd yoyo loop runs backward, so loop 3 moves on to loop 4, which ends at the end value.
    if (loopType == LoopType::Yoyo && (loop % 2) == 1) ++loop;
    position = static_cast<double>(delay) + static_cast<double>(duration) * static_cast<double>(loop + 1);
    render(loop, 1.0f);
    m_loop = loop;
    if (onUpdate) onUpdate();
}

void TweenCore::rewind() {
    // The captured start values are kept, so a replay begins from the same values even if the
    // property has changed since.
    if (m_captured && target.alive()) renderStart();
    position = 0.0;
    m_loop = 0;
    completed = false;
}

void TweenCore::kill(bool complete) {
    if (killed) return;
    // A tween that has already completed is only marked killed, so its completion callback does
    // not run a second time.
    if (complete && !completed) {
        finish();
        completed = true;
        // A callback that kills this same tween again must find it killed already.
        markKilled();
        if (!targetLost && onComplete) onComplete();
        return;
    }
    markKilled();
}

void TweenCore::advance(double dt) {
    if (killed || completed || !playing || nested) return;
    goTo(std::max(position, 0.0) + dt);
    if (targetLost) {
        // A tween whose target is gone ends without its completion callback.
        markKilled();
        return;
    }
    if (killed) return; // by its own update callback
    if (position >= totalDuration()) {
        completed = true;
        if (autoKill) markKilled();
        // Runs last, after the state is settled, so that a restart from inside the callback is not
        // overwritten when auto-kill is off.
        if (onComplete) onComplete();
    }
}

// Shakes ------------------------------------------------------------------------------------------

Vec3 ShakeTween::randomDirection() {
    // A uniform height and a uniform angle around the axis spread directions evenly over the
    // sphere. The max() below keeps rounding from giving a negative square root.
    const float z = m_random.range(-1.0f, 1.0f);
    const float a = m_random.range(0.0f, 2.0f * glm::pi<float>());
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

void ShakeTween::capture() {
    m_basePosition = m_transform.localPosition();
    m_baseRotation = m_transform.localRotation();
    m_baseScale = m_transform.localScale();
    // Each knock swings back roughly against the previous one, turned aside by up to `randomness`.
    const int n = std::max(2, static_cast<int>(std::lround(vibrato * duration)));
    m_points.assign(static_cast<size_t>(n) + 1, Vec3(0.0f));
    Vec3 dir = randomDirection();
    for (int i = 1; i < n; ++i) {
        if (i > 1) {
            Vec3 axis = glm::cross(-dir, randomDirection());
            // A random direction nearly parallel to `dir` gives a cross product too short to
            // normalize, so a fixed axis stands in.
            if (glm::length(axis) < 1e-4f) axis = glm::cross(-dir, std::abs(dir.y) < 0.9f ? kUp : kRight);
            const float angle = radians(m_random.range(-randomness, randomness));
            dir = glm::normalize(glm::angleAxis(angle, glm::normalize(axis)) * -dir);
        }
        // With n = 5 the knocks fade through 0.8, 0.6, 0.4 and 0.2 of the strength.
        const float envelope = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n) : 1.0f;
        m_points[static_cast<size_t>(i)] = dir * strength * envelope;
    }
}

void ShakeTween::render(std::int64_t loop, float t) {
    const bool back = loopType == LoopType::Yoyo && (loop % 2) == 1;
    // Clamped because an overshooting ease would index outside the points.
    const float k = std::clamp(evaluateEase(ease, back ? 1.0f - t : t), 0.0f, 1.0f);
    const float s = k * static_cast<float>(m_points.size() - 1);
    // At k = 1 the index stays on the last segment with a fraction of 1, which lands on the
    // closing zero offset. With six points, k = 0.5 gives s = 2.5, halfway between points 2 and 3.
    const size_t i = std::min(static_cast<size_t>(s), m_points.size() - 2);
    apply(mix(m_points[i], m_points[i + 1], s - static_cast<float>(i)));
}

void ShakeTween::apply(const Vec3& offset) {
    // Offsets are applied to the captured base, not to the current value, so they do not build up
    // from frame to frame.
    switch (m_kind) {
    case ShakeKind::Position: m_transform.setLocalPosition(m_basePosition + offset); break;
    case ShakeKind::Rotation: m_transform.setLocalRotation(m_baseRotation * eulerToQuat(offset)); break;
    case ShakeKind::Scale: m_transform.setLocalScale(m_baseScale + offset); break;
    }
}

// Sequences ---------------------------------------------------------------------------------------

bool SequenceCore::add(double at, const std::shared_ptr<TweenCore>& step) {
    // A tween can belong to one sequence only, and a killed one cannot be revived by adding it.
    if (!step || step.get() == this || step->nested || step->killed) return false;
    step->nested = true;
    step->position = -1.0;
    if (step->loops < 0) step->loops = 1; // a step must end for the sequence to go on
    m_steps.push_back({at, step});
    // The step is measured once, here, delay and loops included: a step at 2 with delay 0.5 and
    // duration 1 makes the sequence at least 3.5 long. Changing its length later does not move
    // this end.
    duration = std::max(duration, static_cast<float>(at + step->totalDuration()));
    return true;
}

void SequenceCore::markKilled() {
    killed = true;
    for (Step& s : m_steps) s.tween->markKilled();
}

bool SequenceCore::involves(const void* key) const {
    if (target.key() == key) return true;
    // Makes killing by target reach the whole sequence when just one step animates that target.
    return std::any_of(m_steps.begin(), m_steps.end(), [&](const Step& s) { return s.tween->involves(key); });
}

void SequenceCore::capture() { m_time = 0.0; }

void SequenceCore::moveSteps(double from, double to) {
    if (to >= from) {
        for (size_t i = 0; i < m_steps.size(); ++i) {
            TweenCore& s = *m_steps[i].tween;
            const double local = to - m_steps[i].at;
            if (local < 0.0 || s.targetLost) continue;
            const double total = s.totalDuration();
            const double clamped = std::min(local, total);
            // A step that already stands there is not rendered again, so a finished step does not
            // overwrite a later one on the same property.
            if (s.position >= 0.0 && s.position == clamped) continue;
            const double before = s.position;
            s.goTo(clamped);
            // The callback runs only on the move that reaches the end. A zero-length callback step
            // goes from -1 to 0 with a total of 0, so it fires once when reached.
            if (!s.targetLost && before < total && s.position >= total && s.onComplete) s.onComplete();
        }
        return;
    }
    for (size_t i = m_steps.size(); i-- > 0;) {
        TweenCore& s = *m_steps[i].tween;
        if (s.position < 0.0 || s.targetLost) continue;
        const double local = to - m_steps[i].at;
        s.goTo(std::max(local, 0.0));
        // Back at or before its start, the step counts as not reached, so it plays (and calls back) again.
        if (local <= 0.0) s.position = -1.0;
    }
}

void SequenceCore::render(std::int64_t loop, float t) {
    const bool yoyo = loopType == LoopType::Yoyo;
    const bool back = yoyo && (loop % 2) == 1;
    const double time = evaluateEase(ease, back ? 1.0f - t : t) * static_cast<double>(duration);
    if (loop > m_loop) {
        const bool wasBack = yoyo && (m_loop % 2) == 1;
        const double loopEnd = wasBack ? 0.0 : duration;
        // The old loop is finished first, so steps near its end still complete. With a linear ease
        // and duration 2, going from 1.9 to 0.1 of the next loop moves 1.9 to 2, resets, then
        // moves 0 to 0.1.
        moveSteps(m_time, loopEnd);
        if (yoyo) {
            moveSteps(loopEnd, time);
        } else {
            resetSteps();
            moveSteps(0.0, time);
        }
    } else if (loop < m_loop) {
        resetSteps();
        moveSteps(0.0, time);
    } else {
        moveSteps(m_time, time);
    }
    m_loop = loop;
    m_time = time;
}

void SequenceCore::resetSteps() {
    // Latest first, so that steps on the same property end up showing the earliest start value.
    for (size_t i = m_steps.size(); i-- > 0;) {
        TweenCore& s = *m_steps[i].tween;
        if (s.position < 0.0 || s.targetLost) continue;
        s.goTo(0.0);
        // Marks the step as not reached, so the next forward pass plays it and calls its callback
        // again.
        s.position = -1.0;
    }
}

void SequenceCore::renderStart() {
    resetSteps();
    m_time = 0.0;
    m_loop = 0;
}

} // namespace hh::tween_detail
