// Easing curves for tweens: each maps the linear progress of a tween step (0 to 1) to the progress
// its value shows. Overshooting curves (OutBack, OutElastic) leave [0, 1] on the way.
#pragma once

namespace hh {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    OutBack,
    OutBounce,
    OutElastic,
};

/// What a tween uses unless told otherwise: a quick start that settles gently.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// The eased progress at linear progress `t` (clamped to [0, 1]); 0 at 0 and 1 at 1 for every curve.
float evaluateEase(Ease ease, float t);

} // namespace hh
