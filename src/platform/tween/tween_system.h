// The tween system: makes tweens of transforms and values and advances them once per frame, after
// the components' updates. Game code reaches it as tweens().
//
//   tweens().move(bus.transform(), bay.position(), 1.0f).onComplete([this] { parked(); });
#pragma once

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/tween/tween.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hh {

class Transform;

namespace tween_detail {
class TweenCore;
enum class ShakeKind;
}

/// How a rotation tween to Euler angles turns: the shortest way to the final orientation, or through
/// every angle between the start and the given Euler angles (a full spin for 0 to 360).
enum class RotateMode { Shortest, Euler };

class TweenSystem : public EngineSystem {
public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;

    // Transforms. Each tween's target is the transform; it stops quietly if the object is destroyed.
    Tween move(Transform& transform, const Vec3& worldPosition, float duration);
    Tween moveLocal(Transform& transform, const Vec3& localPosition, float duration);
    Tween rotate(Transform& transform, const Quat& worldRotation, float duration);
    Tween rotate(Transform& transform, const Vec3& worldEulerDegrees, float duration,
                 RotateMode mode = RotateMode::Shortest);
    /// Local scale.
    Tween scale(Transform& transform, const Vec3& localScale, float duration);
    Tween scale(Transform& transform, float uniformScale, float duration);
    /// Turns the forward axis toward `worldPoint` (as seen when the tween starts), keeping `up` up.
    Tween lookAt(Transform& transform, const Vec3& worldPoint, float duration, const Vec3& up = kUp);

    // Shakes about the local pose the transform has when the shake starts, back to it at the end.
    // `vibrato` is knocks per second, `randomness` (0 to 180 degrees) how far each knock strays from
    // straight back, and `fadeOut` lets them die down. Rotation strength is in degrees.
    Tween shakePosition(Transform& transform, float duration, const Vec3& strength, int vibrato = 10,
                        float randomness = 90.0f, bool fadeOut = true);
    Tween shakeRotation(Transform& transform, float duration, const Vec3& strength, int vibrato = 10,
                        float randomness = 90.0f, bool fadeOut = true);
    Tween shakeScale(Transform& transform, float duration, const Vec3& strength, int vibrato = 10,
                     float randomness = 90.0f, bool fadeOut = true);

    // Values: `target` is what the setter writes to (it may be empty).
    Tween value(TweenTarget target, float from, float to, float duration, std::function<void(float)> setter);
    Tween value(TweenTarget target, const Vec3& from, const Vec3& to, float duration,
                std::function<void(const Vec3&)> setter);
    Tween value(TweenTarget target, const Vec4& from, const Vec4& to, float duration,
                std::function<void(const Vec4&)> setter);
    /// An alpha read and written through its owner (an interface image, a canvas group, a material).
    Tween fade(TweenTarget target, std::function<float()> getAlpha, std::function<void(float)> setAlpha,
               float toAlpha, float duration);
    /// Reveals `text` character by character, handing the shown part to `setter`. With `richText`,
    /// markup tags (<b>, <color=#fff>) appear whole and take no time.
    Tween text(TweenTarget target, std::string text, float duration,
               std::function<void(const std::string&)> setter, bool richText = true);

    /// An empty sequence, played from the next frame once steps are added to it this frame.
    Sequence sequence();

    /// Kills every tween of `target` (and every sequence with a step on it); returns how many.
    int killAll(TweenTarget target, bool complete = false);
    /// Tweens that are running, paused or waiting (not counting steps of sequences).
    int activeCount() const;

    void frameUpdate() override;

private:
    template <class Core>
    std::shared_ptr<Core> make(TweenTarget target, float duration);
    Tween shake(Transform& transform, tween_detail::ShakeKind kind, float duration, const Vec3& strength, int vibrato,
                float randomness, bool fadeOut);

    Engine& m_engine;
    std::vector<std::shared_ptr<tween_detail::TweenCore>> m_tweens;
};

/// The running engine's tween system.
inline TweenSystem& tweens() { return engine().system<TweenSystem>(); }

} // namespace hh
