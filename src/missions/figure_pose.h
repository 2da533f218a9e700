// The look of a pedestrian's moves: swings the limbs of a simple figure (head, torso, arms, legs on
// pivots) by the state its animator is in and how long it has been in it, and lays it down when it
// falls. The animator's states are those addFigureStates() sets up.
#pragma once

#include "platform/core/component.h"

namespace hh {

class Animator;

/// The figure's states: "Idle", "Walk", "Run", the timed moves "Yawn", "Stretch", "Call" (back to
/// what it was doing after), "Fall" and then "Dead"; the triggers "Walk", "Idle", "Yawn", "Stretch",
/// "Call", "Die" and the bool "Run".
void addFigureStates(Animator& animator);

class FigurePose : public Component {
public:
    Ref<Animator> animator;
    /// The pivot holding every part (turned to lay the figure down), and the limbs' pivots at the
    /// shoulders and hips.
    Ref<Transform> body, torso, head, armL, armR, legL, legR;

    void lateUpdate() override;

    /// The swing of the legs, degrees (forward positive for the left leg), as last drawn.
    float legSwing() const { return m_legSwing; }
    /// How far the figure has been laid down, 0 standing to 1 flat.
    float lying() const { return m_lying; }

private:
    float m_legSwing = 0.0f;
    float m_lying = 0.0f;
};

} // namespace hh
