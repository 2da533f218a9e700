// The first-run tutorial of the first career and the first parking level: the hand points at the
// pedal, then the steering, then the indicators, each until the player has used it. Once all three
// are done "TutorialDone" is stored and the tutorial never shows again.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <functional>
#include <string>
#include <vector>

namespace hh {

class GameEvent;
class TutorialMaker;

class FirstRunTutorial : public Component {
public:
    struct Step {
        Ref<Transform> target;
        std::string message;
        /// The player has done what the step asks.
        std::function<bool()> done;
    };
    Ref<TutorialMaker> hand;
    /// Raised when a step is done; the hand listens to it and hides.
    Ref<GameEvent> stepDone;
    std::vector<Step> steps;
    /// Seconds between a step done and the hand on the next control.
    float pauseBetween = 0.8f;

    static constexpr const char* kDoneKey = "TutorialDone";

    void start() override;
    void update() override;

    /// The step being shown; steps.size() once the tutorial is over (or was done before).
    int current() const { return m_step; }

private:
    void point();
    int m_step = 0;
    /// Game time at which the hand goes (back) over the current step's control.
    double m_pointAt = 0.0;
};

} // namespace hh
