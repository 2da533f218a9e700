/*
 * Defines the figure's state machine and turns its current state into joint angles. Each
 * lateUpdate() starts from zero angles, fills in those the state uses and writes them to the
 * pivots, so no pose is left over from the previous state. The angles depend only on the state and
 * the time spent in it, which is why the durations here must agree with those in
 * addFigureStates().
 */
#include "missions/figure_pose.h"

#include "platform/anim/animator.h"
#include "platform/core/scene_object.h"

#include <algorithm>
#include <cmath>

namespace hh {

void addFigureStates(Animator& a) {
    a.addState("Idle");
    a.addState("Walk");
    a.addState("Run");
    a.addState("Yawn", 2.5f);
    a.addState("Stretch", 3.0f);
    a.addState("Call", 3.0f);
    // Falling takes 0.6 s and leads on to "Dead", which keeps the figure lying down.
    a.addState("Fall", 0.6f, "Dead");
    a.addState("Dead", 0.0f, "", true);
    for (const char* t : {"Walk", "Idle", "Yawn", "Stretch", "Call"}) a.addTriggerTransition(t, t);
    a.addTriggerTransition("Die", "Fall");
    // The bool only switches between walking and running; setting it in another state takes no
    // effect until the figure walks or runs.
    a.addBoolTransition("Run", true, "Walk", "Run");
    a.addBoolTransition("Run", false, "Run", "Walk");
}

namespace {
constexpr float kPi = 3.14159265f;

// Pivots that are not set are skipped, so a figure may lack parts.
void pitch(const Ref<Transform>& t, float degrees, float roll = 0.0f) {
    if (Transform* p = t.get()) p->setLocalRotation(eulerToQuat({degrees, 0.0f, roll}));
}
} // namespace

void FigurePose::lateUpdate() {
    const Animator* a = animator.get();
    if (!a) return;
    const std::string& state = a->currentState();
    const float t = a->stateTime();
    float leg = 0.0f, arm = 0.0f, lean = 0.0f, armLRaise = 0.0f, armRRaise = 0.0f, nod = 0.0f;
    float lie = 0.0f;
    if (state == "Walk") {
        // A sine of 1.6 full strides a second, reaching 28 degrees each way; the arms swing
        // against the legs at 0.8 of that.
        leg = 28.0f * std::sin(t * 2.0f * kPi * 1.6f);
        arm = -0.8f * leg;
    } else if (state == "Run") {
        leg = 48.0f * std::sin(t * 2.0f * kPi * 2.6f);
        arm = -1.1f * leg;
        lean = 12.0f;
    } else if (state == "Yawn") {
        // Half a sine wave over the state's 2.5 s: k is 0 at the start, 1 at 1.25 s and 0 again at
        // the end, so the arm goes up to 150 degrees and returns without a jump.
        const float k = std::sin(std::min(1.0f, t / 2.5f) * kPi);
        armRRaise = 150.0f * k;
        nod = -25.0f * k;
    } else if (state == "Stretch") {
        const float k = std::sin(std::min(1.0f, t / 3.0f) * kPi);
        armLRaise = armRRaise = 170.0f * k;
        lean = -8.0f * k;
    } else if (state == "Call") {
        armRRaise = 120.0f + 20.0f * std::sin(t * 2.0f * kPi * 2.0f);
    } else if (state == "Fall") {
        // Grows evenly over the 0.6 s of the fall: at 0.3 s it is 0.5, which tilts the body by 45
        // degrees.
        lie = std::min(1.0f, t / 0.6f);
    } else if (state == "Dead") {
        lie = 1.0f;
    } else { // Idle: breathing
        nod = 3.0f * std::sin(t * 2.0f * kPi * 0.3f);
        arm = 3.0f * std::sin(t * 2.0f * kPi * 0.3f);
    }
    m_legSwing = leg;
    m_lying = lie;
    pitch(legL, leg);
    pitch(legR, -leg);
    // Raising an arm is a negative pitch, so the raise is subtracted on both sides, while the
    // swing has opposite signs left and right.
    pitch(armL, arm - armLRaise);
    pitch(armR, -arm - armRRaise);
    pitch(torso, lean);
    pitch(head, nod);
    // Falling backwards about the feet.
    pitch(body, -90.0f * lie);
}

} // namespace hh
