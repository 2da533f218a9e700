// The animation state machine behind the pedestrians' moves.
#include "fixtures/engine_fixture.h"
#include "platform/anim/animator.h"
#include "platform/core/scene_object.h"

namespace hh::test {
namespace {

// Feeds an Animator a scripted run of triggers and bool values and checks the state it reaches
// after each one. The constructor builds the whole graph on one object, and the test then walks a
// table in which each step starts from the state the previous one left, so the order of the rows
// matters.
class AnimatorTest : public EngineTest {
protected:
    AnimatorTest() {
        loadScene(0, [this](Scene& s) { anim = &s.createObject("Figure").addComponent<Animator>(); });
        anim->addState("Idle");
        anim->addState("Walk");
        anim->addState("Run");
        // Has a length but names no next state, so it returns to the state it interrupted, whereas
        // Fall names Dead.
        anim->addState("Stretch", 2.0f);
        anim->addState("Fall", 1.0f, "Dead");
        anim->addState("Dead", 0.0f, "", true);
        anim->addTriggerTransition("Walk", "Walk");
        anim->addTriggerTransition("Idle", "Idle");
        anim->addTriggerTransition("Stretch", "Stretch");
        anim->addTriggerTransition("Die", "Fall");
        anim->addBoolTransition("Run", true, "Walk", "Run");
        anim->addBoolTransition("Run", false, "Run", "Walk");
    }
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, TriggersAndBoolsMoveBetweenStatesAndATimedStateReturns) {
    struct Step {
        const char* trigger;
        int runBool; // -1 leaves it
        double seconds;
        const char* state;
    };
    // The waits straddle the timed lengths: Stretch is seen at 1.0 s and has ended by 2.2 s of its
    // 2, and Fall is seen at 0.5 s and has ended by 1.1 s of its 1.
    const Step steps[] = {
        {nullptr, -1, 0.1, "Idle"},  {"Walk", -1, 0.1, "Walk"},     {nullptr, 1, 0.1, "Run"},
        {"Stretch", -1, 1.0, "Stretch"}, {nullptr, -1, 1.2, "Run"}, // back to the state it left, bool still on
        {nullptr, 0, 0.1, "Walk"},   {"Die", -1, 0.5, "Fall"},      {nullptr, -1, 0.6, "Dead"},
        {"Walk", 1, 0.5, "Dead"}, // nothing leaves the final state
    };
    for (const Step& s : steps) {
        if (s.trigger) anim->setTrigger(s.trigger);
        if (s.runBool >= 0) anim->setBool("Run", s.runBool == 1);
        runSeconds(s.seconds);
        EXPECT_EQ(anim->currentState(), s.state) << (s.trigger ? s.trigger : "bool");
    }
    // The trigger set in Dead is counted although it moved nothing.
    EXPECT_EQ(anim->triggerCount("Walk"), 2);
}

} // namespace
} // namespace hh::test
