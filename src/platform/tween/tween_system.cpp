/*
 * Creates tweens, owns them and moves them forward once per frame. The factory methods fill a core
 * with a getter, a setter and an end value, put it in `m_tweens` and return a weak handle.
 * frameUpdate() advances what is in the list and then drops killed tweens and those taken over by
 * a sequence, which holds its steps itself. Killing only marks a tween, so it stays in the list
 * until that cleanup.
 */
#include "platform/tween/tween_system.h"

#include "platform/core/transform.h"
#include "platform/tween/tween_core.h"

#include <algorithm>

namespace hh {

using tween_detail::PropertyTween;
using tween_detail::TweenCore;

TweenSystem::TweenSystem(Engine& engine) : m_engine(engine) {}

TweenSystem::~TweenSystem() {
    // Marking a sequence also marks its steps, so a core still held elsewhere reads as inactive.
    for (auto& t : m_tweens) t->markKilled();
}

template <class Core>
std::shared_ptr<Core> TweenSystem::make(TweenTarget target, float duration) {
    // Common setup for cores that need no constructor arguments. The list holds the owning
    // reference, and a negative duration becomes 0, which shows the end value as soon as the delay
    // has passed.
    auto core = std::make_shared<Core>();
    core->target = std::move(target);
    core->duration = std::max(duration, 0.0f);
    core->createdFrame = m_engine.time().frameCount();
    m_tweens.push_back(core);
    return core;
}

Tween TweenSystem::move(Transform& transform, const Vec3& worldPosition, float duration) {
    // The transform converts to a target carrying its life token. The lambdas below hold a plain
    // reference, and the core checks that token before it calls them.
    auto c = make<PropertyTween<Vec3>>(transform, duration);
    // Called when the delay has passed, not here, so the move starts from wherever the transform
    // is by then.
    c->getter = [&transform] { return transform.position(); };
    c->setter = [&transform](const Vec3& p) { transform.setPosition(p); };
    c->end = worldPosition;
    return Tween(c);
}

Tween TweenSystem::moveLocal(Transform& transform, const Vec3& localPosition, float duration) {
    auto c = make<PropertyTween<Vec3>>(transform, duration);
    c->getter = [&transform] { return transform.localPosition(); };
    c->setter = [&transform](const Vec3& p) { transform.setLocalPosition(p); };
    c->end = localPosition;
    return Tween(c);
}

Tween TweenSystem::rotate(Transform& transform, const Quat& worldRotation, float duration) {
    auto c = make<PropertyTween<Quat>>(transform, duration);
    c->getter = [&transform] { return transform.rotation(); };
    c->setter = [&transform](const Quat& q) { transform.setRotation(q); };
    // Interpolation takes the shorter arc between rotations, which expects unit quaternions.
    c->end = glm::normalize(worldRotation);
    return Tween(c);
}

Tween TweenSystem::rotate(Transform& transform, const Vec3& worldEulerDegrees, float duration, RotateMode mode) {
    if (mode == RotateMode::Shortest) return rotate(transform, eulerToQuat(worldEulerDegrees), duration);
    // Each Euler angle is interpolated as a plain number, so going from 0 to 360 makes a full
    // turn. As quaternions both ends are the same orientation and nothing would turn.
    auto c = make<PropertyTween<Vec3>>(transform, duration);
    c->getter = [&transform] { return transform.eulerAngles(); };
    c->setter = [&transform](const Vec3& e) { transform.setEulerAngles(e); };
    c->end = worldEulerDegrees;
    return Tween(c);
}

Tween TweenSystem::scale(Transform& transform, const Vec3& localScale, float duration) {
    auto c = make<PropertyTween<Vec3>>(transform, duration);
    c->getter = [&transform] { return transform.localScale(); };
    c->setter = [&transform](const Vec3& s) { transform.setLocalScale(s); };
    c->end = localScale;
    return Tween(c);
}

Tween TweenSystem::scale(Transform& transform, float uniformScale, float duration) {
    return scale(transform, Vec3(uniformScale), duration);
}

Tween TweenSystem::lookAt(Transform& transform, const Vec3& worldPoint, float duration, const Vec3& up) {
    auto c = make<PropertyTween<Quat>>(transform, duration);
    c->getter = [&transform] { return transform.rotation(); };
    c->setter = [&transform](const Quat& q) { transform.setRotation(q); };
    // Worked out at the start rather than now, because the transform may move during the delay.
    c->endWhenStarting = [&transform, worldPoint, up] {
        const Vec3 d = worldPoint - transform.position();
        // Too close to the point there is no direction to look in, so the current rotation is
        // kept.
        return glm::length(d) < 1e-6f ? transform.rotation() : lookRotation(d, up);
    };
    c->end = transform.rotation();
    return Tween(c);
}

Tween TweenSystem::shake(Transform& transform, tween_detail::ShakeKind kind, float duration, const Vec3& strength,
                         int vibrato, float randomness, bool fadeOut) {
    // ShakeTween needs constructor arguments, which make() does not pass on, so its setup steps
    // are repeated here. A change to one has to be made in the other too.
    auto c = std::make_shared<tween_detail::ShakeTween>(transform, kind, m_engine.random());
    c->target = transform;
    c->duration = std::max(duration, 0.0f);
    c->createdFrame = m_engine.time().frameCount();
    c->ease = Ease::Linear; // the knocks already have their own rhythm
    c->strength = strength;
    c->vibrato = std::max(vibrato, 1);
    // This is the largest turn away from a straight swing back: 0 reverses each knock exactly, and
    // 180 allows any turn about the chosen axis.
    c->randomness = std::clamp(randomness, 0.0f, 180.0f);
    c->fadeOut = fadeOut;
    m_tweens.push_back(c);
    return Tween(c);
}

Tween TweenSystem::shakePosition(Transform& transform, float duration, const Vec3& strength, int vibrato,
                                 float randomness, bool fadeOut) {
    return shake(transform, tween_detail::ShakeKind::Position, duration, strength, vibrato,
                 randomness, fadeOut);
}

Tween TweenSystem::shakeRotation(Transform& transform, float duration, const Vec3& strength, int vibrato,
                                 float randomness, bool fadeOut) {
    return shake(transform, tween_detail::ShakeKind::Rotation, duration, strength, vibrato,
                 randomness, fadeOut);
}

Tween TweenSystem::shakeScale(Transform& transform, float duration, const Vec3& strength, int vibrato,
                              float randomness, bool fadeOut) {
    return shake(transform, tween_detail::ShakeKind::Scale, duration, strength, vibrato,
                 randomness, fadeOut);
}

namespace {

template <class T, class Core>
void setFixed(Core& c, const T& from, const T& to, std::function<void(const T&)> setter) {
    // A fixed start goes through the getter as well, so capture() treats these tweens like those
    // that read a property.
    c.getter = [from] { return from; };
    c.setter = std::move(setter);
    c.end = to;
}

/// Byte length of the prefix of `text` that shows `count` visible characters (UTF-8 code points).
size_t visiblePrefix(const std::string& text, size_t count, bool richText) {
    size_t i = 0;
    size_t shown = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            // Tags take no visible characters. A `<` without a closing `>` falls through and
            // counts as ordinary text.
            const size_t close = text.find('>', i);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        // Checked after tags are skipped, so tags right behind the last shown character are
        // included. For "<b>Hi</b>", a count of 1 gives 4 bytes, "<b>H", and a count of 2 gives
        // all 9.
        if (shown == count) break;
        // Steps over the lead byte; the loop below then skips continuation bytes, so a character
        // is not cut in half.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++shown;
    }
    return i;
}

size_t visibleCount(const std::string& text, bool richText) {
    // Counts up until the prefix covers the whole text, so it agrees with visiblePrefix() on tags
    // and characters. Each try scans from the beginning, so the cost grows with the square of the
    // length; text() does this once per tween.
    size_t n = 0;
    while (visiblePrefix(text, n, richText) < text.size()) ++n;
    return n;
}

} // namespace

Tween TweenSystem::value(TweenTarget target, float from, float to, float duration,
                         std::function<void(float)> setter) {
    auto c = make<PropertyTween<float>>(std::move(target), duration);
    c->getter = [from] { return from; };
    c->setter = [s = std::move(setter)](const float& v) { s(v); };
    c->end = to;
    return Tween(c);
}

Tween TweenSystem::value(TweenTarget target, const Vec3& from, const Vec3& to, float duration,
                         std::function<void(const Vec3&)> setter) {
    auto c = make<PropertyTween<Vec3>>(std::move(target), duration);
    setFixed<Vec3>(*c, from, to, std::move(setter));
    return Tween(c);
}

Tween TweenSystem::value(TweenTarget target, const Vec4& from, const Vec4& to, float duration,
                         std::function<void(const Vec4&)> setter) {
    auto c = make<PropertyTween<Vec4>>(std::move(target), duration);
    setFixed<Vec4>(*c, from, to, std::move(setter));
    return Tween(c);
}

Tween TweenSystem::fade(TweenTarget target, std::function<float()> getAlpha, std::function<void(float)> setAlpha,
                        float toAlpha, float duration) {
    auto c = make<PropertyTween<float>>(std::move(target), duration);
    c->getter = std::move(getAlpha);
    c->setter = [s = std::move(setAlpha)](const float& a) { s(a); };
    c->end = toAlpha;
    return Tween(c);
}

Tween TweenSystem::text(TweenTarget target, std::string text, float duration,
                        std::function<void(const std::string&)> setter, bool richText) {
    auto c = make<PropertyTween<float>>(std::move(target), duration);
    // Has to be counted before `text` is moved into the setter below.
    const size_t count = visibleCount(text, richText);
    c->getter = [] { return 0.0f; };
    // The tween runs from 0 to 1 and the setter turns that into a number of characters. The
    // default ease shows the first ones faster; an even pace needs Ease::Linear.
    c->setter = [text = std::move(text), count, richText, s = std::move(setter)](const float& k) {
        const float f = std::clamp(k, 0.0f, 1.0f) * static_cast<float>(count);
        // The small addition keeps a product such as 2.99999 from being cut down to 2. With 10
        // characters, k = 0.35 gives 3.5 and shows 3.
        const size_t shown = std::min(count, static_cast<size_t>(f + 1e-4f));
        // At the full count the whole string is passed, which also covers text that has no visible
        // characters.
        s(text.substr(0, shown == count ? text.size() : visiblePrefix(text, shown, richText)));
    };
    c->end = 1.0f;
    return Tween(c);
}

Sequence TweenSystem::sequence() {
    // An empty target never dies, so the sequence itself outlives the targets of its steps. Its
    // duration starts at 0 and grows with each step added.
    auto c = make<tween_detail::SequenceCore>({}, 0.0f);
    c->ease = Ease::Linear; // steps carry their own eases; the timeline runs at an even pace
    return Sequence(c);
}

int TweenSystem::killAll(TweenTarget target, bool complete) {
    // An empty target has a null key, which would match every tween made without a target.
    if (target.empty()) return 0;
    int n = 0;
    // Completion callbacks may add tweens; walk a copy.
    const auto snapshot = m_tweens;
    for (const auto& t : snapshot) {
        // Checked again for each tween, because an earlier completion callback may have killed it.
        // Steps are skipped, since their sequence answers for them through involves().
        if (t->killed || t->nested || !t->involves(target.key())) continue;
        t->kill(complete);
        ++n;
    }
    return n;
}

int TweenSystem::activeCount() const {
    // Paused tweens count, and so do finished ones kept with auto-kill off. Killed tweens and
    // steps are left out, as they may still be in the list.
    return static_cast<int>(std::count_if(m_tweens.begin(), m_tweens.end(),
                                          [](const auto& t) { return !t->killed && !t->nested; }));
}

void TweenSystem::frameUpdate() {
    const Time& time = m_engine.time();
    const std::uint64_t frame = time.frameCount();
    const double scaled = time.deltaTime();
    const double real = time.unscaledDeltaTime();
    // Tweens made during this frame (by callbacks too) wait for the next one.
    const size_t n = m_tweens.size();
    for (size_t i = 0; i < n; ++i) {
        // A callback may add tweens and make the list reallocate, so the loop goes by index and
        // holds its own reference.
        std::shared_ptr<TweenCore> t = m_tweens[i];
        // Leaves the rest of the creation frame for settings, or for adding the tween to a
        // sequence, before it first moves.
        if (t->createdFrame == frame) continue;
        t->advance(t->realTime ? real : scaled);
    }
    // Removal waits until the walk is over, because erasing during it would shift the indexes.
    std::erase_if(m_tweens, [](const auto& t) { return t->killed || t->nested; });
}

} // namespace hh
