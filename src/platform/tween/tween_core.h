// The machinery behind tween handles: one timeline per tween (delay, loops, ease), the value tweens
// that read and write a property, shakes, and sequences that drive other tweens on their timeline.
// Only the tween folder includes this.
#pragma once

#include "platform/core/math.h"
#include "platform/tween/tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace hh {

class Random;
class Transform;

namespace tween_detail {

class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    virtual ~TweenCore() = default;

    float delay = 0.0f;
    float duration = 0.0f; // one loop
    int loops = 1;         // -1: without end
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    bool realTime = false;
    bool autoKill = true;
    TweenTarget target;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;

    /// Seconds from the beginning, delay included; -1 for a sequence step its sequence has not reached.
    double position = 0.0;
    bool playing = true;
    bool completed = false;
    bool killed = false;
    bool nested = false; // a step of a sequence, which owns and drives it
    bool targetLost = false;
    std::uint64_t createdFrame = 0;

    double totalDuration() const;
    /// Shows the tween at `pos` seconds from its beginning.
    void goTo(double pos);
    /// Jumps to the end: the last value, or for endless loops the end of a forward pass.
    void finish();
    /// Back to the values it started from, at position 0.
    void rewind();
    void kill(bool complete);
    /// The running frame loop's step: advances a top-level tween by `dt` and completes it at its end.
    void advance(double dt);

    virtual void makeFrom() {}
    virtual void markKilled() { killed = true; }
    /// This tween or one of its steps animates `key`.
    virtual bool involves(const void* key) const { return target.key() == key; }

protected:
    /// Reads the start values; runs once, when the tween first passes its delay.
    virtual void capture() = 0;
    /// Shows linear progress `t` of loop `loop`.
    virtual void render(std::int64_t loop, float t) = 0;
    /// Shows the values it started from.
    virtual void renderStart() = 0;

    bool m_captured = false;
    std::int64_t m_loop = 0;
};

inline float mix(float a, float b, float k) { return a + (b - a) * k; }
inline Vec3 mix(const Vec3& a, const Vec3& b, float k) { return a + (b - a) * k; }
inline Vec4 mix(const Vec4& a, const Vec4& b, float k) { return a + (b - a) * k; }
inline Quat mix(const Quat& a, const Quat& b, float k) {
    // Unclamped so that overshooting eases overshoot the turn too; the shorter arc.
    return glm::normalize(glm::slerp(a, glm::dot(a, b) < 0.0f ? -b : b, k));
}

/// Goes from the value its getter reads when it starts (or a fixed one) to an end value.
template <class T>
class PropertyTween : public TweenCore {
public:
    std::function<T()> getter;
    std::function<void(const T&)> setter;
    /// When set, the end value is worked out when the tween starts (a look-at's rotation).
    std::function<T()> endWhenStarting;
    T start{};
    T end{};

    void makeFrom() override {
        if (!target.alive()) return;
        if (!m_captured) {
            m_captured = true;
            capture();
        }
        std::swap(start, end);
        endWhenStarting = nullptr;
        renderStart();
    }

protected:
    void capture() override {
        start = getter();
        if (endWhenStarting) end = endWhenStarting();
    }
    void render(std::int64_t loop, float t) override {
        const bool back = loopType == LoopType::Yoyo && (loop % 2) == 1;
        setter(mix(start, end, evaluateEase(ease, back ? 1.0f - t : t)));
    }
    void renderStart() override { setter(start); }
};

enum class ShakeKind { Position, Rotation, Scale };

/// Knocks a transform's local position, rotation (degrees) or scale about where it was, and puts
/// it back exactly when done.
class ShakeTween : public TweenCore {
public:
    ShakeTween(Transform& transform, ShakeKind kind, Random& random)
        : m_transform(transform), m_kind(kind), m_random(random) {}
    Vec3 strength{1.0f};
    int vibrato = 10;
    float randomness = 90.0f;
    bool fadeOut = true;

protected:
    void capture() override;
    void render(std::int64_t loop, float t) override;
    void renderStart() override { apply(Vec3(0.0f)); }

private:
    Vec3 randomDirection();
    void apply(const Vec3& offset);

    Transform& m_transform; // alive while `target` is
    ShakeKind m_kind;
    Random& m_random;
    Vec3 m_basePosition{0.0f};
    Vec3 m_baseScale{1.0f};
    Quat m_baseRotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<Vec3> m_points; // offsets at evenly spaced moments, zero at both ends
};

/// Does nothing but take time (and run its completion callback): intervals and callbacks of sequences.
class EmptyTween : public TweenCore {
protected:
    void capture() override {}
    void render(std::int64_t, float) override {}
    void renderStart() override {}
};

class SequenceCore : public TweenCore {
public:
    /// Places a step at `at` seconds; returns false for a tween that cannot become a step.
    bool add(double at, const std::shared_ptr<TweenCore>& step);
    double joinPoint = 0.0;

    void markKilled() override;
    bool involves(const void* key) const override;

protected:
    void capture() override;
    void render(std::int64_t loop, float t) override;
    void renderStart() override;

private:
    struct Step {
        double at;
        std::shared_ptr<TweenCore> tween;
    };
    /// Moves every step from sequence time `from` to `to`: forward in order, backward in reverse order.
    void moveSteps(double from, double to);
    /// Puts every step that has been reached back at its start, as not reached.
    void resetSteps();

    std::vector<Step> m_steps;
    double m_time = 0.0; // sequence time last shown, within one loop
};

} // namespace tween_detail
} // namespace hh
