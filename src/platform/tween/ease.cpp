/*
 * Turns linear tween progress into the progress a value shows, with one closed formula per curve.
 * Progress is clamped to 0 to 1 first, so the formulas need not handle values outside it. Nothing
 * is stored between calls.
 */
#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hh {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float outBounce(float t) {
    // Four falling arcs, each a parabola touching 1, with the bounces shrinking.
    constexpr float n = 7.5625f;
    // `n` equals `d` squared, which makes the arcs meet at 1: the first ends at t = 1/d with
    // n/(d*d) = 1, the second reaches 0.5/d from its middle with 0.25 + 0.75 = 1.
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

} // namespace

float evaluateEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::OutBack: {
        constexpr float c1 = 1.70158f;
        constexpr float c3 = c1 + 1.0f;
        const float u = t - 1.0f;
        // `u` runs from -1 to 0, so the curve starts at 1 - c3 + c1 = 0, peaks near 1.1 at about t
        // = 0.58 and ends at 1.
        return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case Ease::OutBounce: return outBounce(t);
    case Ease::OutElastic: {
        if (t <= 0.0f) return 0.0f;
        // The formula below gives about 1.0005 at t = 1, so the end value is returned directly.
        if (t >= 1.0f) return 1.0f;
        constexpr float c4 = 2.0f * kPi / 3.0f;
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
    }
    }
    return t;
}

} // namespace hh
