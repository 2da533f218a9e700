// Tween handles: what game code keeps of a running tween or sequence. A handle never owns the tween;
// once the tween has finished or been killed the handle reads inactive and its calls do nothing.
#pragma once

#include "platform/core/object.h"
#include "platform/tween/ease.h"

#include <functional>
#include <memory>

namespace hh {

class Transform;

namespace tween_detail {
class TweenCore;
}

/// How a tween with several loops repeats: from its start again, or back and forth.
enum class LoopType { Restart, Yoyo };

/// What a tween animates, for killing by target and for stopping when the target is destroyed.
/// Empty for tweens that only call a setter.
class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(const Object& object) : m_key(&object), m_token(object.lifeToken()) {}
    TweenTarget(const Transform& transform);

    bool empty() const { return m_key == nullptr; }
    /// Empty targets never die.
    bool alive() const { return !m_token || m_token->alive; }
    const void* key() const { return m_key; }

private:
    const void* m_key = nullptr;
    std::shared_ptr<LifeToken> m_token;
};

class Tween {
public:
    Tween() = default;

    /// Running, paused or (with auto-kill off) finished and waiting; false once killed or done.
    bool isActive() const;
    bool isPlaying() const;
    bool isComplete() const;
    /// Seconds of one loop, without the delay.
    float duration() const;

    // Settings, meant for the frame the tween is made in.
    Tween& setEase(Ease ease);
    Tween& setDelay(float seconds);
    /// `count` loops in all; -1 repeats without end.
    Tween& setLoops(int count, LoopType type = LoopType::Restart);
    /// Real time keeps running while the game is paused at time scale 0.
    Tween& setUpdate(bool realTime);
    /// With auto-kill off a finished tween stays (at its end) so it can be rewound and replayed.
    Tween& setAutoKill(bool autoKill);
    Tween& setTarget(TweenTarget target);
    /// Turns the tween around: it jumps to the value it was given and goes to the one it found.
    Tween& from();
    Tween& onComplete(std::function<void()> callback);
    Tween& onUpdate(std::function<void()> callback);

    // Control of a tween that is not inside a sequence (a sequence drives its own steps).
    void pause();
    void play();
    /// Back to the start (values as they were when it began) and paused.
    void rewind();
    /// Back to the start and playing.
    void restart();
    /// Stops it where it is, or first jumps to its end and runs its completion callback.
    void kill(bool complete = false);

protected:
    explicit Tween(std::shared_ptr<tween_detail::TweenCore> core) : m_core(core) {}
    std::shared_ptr<tween_detail::TweenCore> lock() const { return m_core.lock(); }

private:
    friend class TweenSystem;
    friend class Sequence;
    std::weak_ptr<tween_detail::TweenCore> m_core;
};

/// Tweens and pauses laid out on one timeline, played (and looped) as one tween.
class Sequence : public Tween {
public:
    Sequence() = default;

    /// After everything added so far.
    Sequence& append(const Tween& tween);
    /// At the same time as the step added last.
    Sequence& join(const Tween& tween);
    /// At `seconds` from the start of the sequence.
    Sequence& insert(float seconds, const Tween& tween);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> callback);

private:
    friend class TweenSystem;
    explicit Sequence(std::shared_ptr<tween_detail::TweenCore> core) : Tween(std::move(core)) {}
    Sequence& place(double at, const Tween& tween, bool moveJoinPoint);
};

} // namespace hh
