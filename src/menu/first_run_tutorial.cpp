/*
 * Leads a new player through a list of steps, one at a time. Each frame it asks the current step
 * whether it is done, and if not, sends the hand to that step's control once a timer has run out.
 * Progress is stored only after the last step, so quitting halfway starts again from the first.
 */
#include "menu/first_run_tutorial.h"

#include "events/game_event.h"
#include "menu/tutorial_maker.h"
#include "platform/core/engine.h"
#include "progress/prefs_manager.h"

namespace hh {

namespace {
// The hand stays up 5 s; after a second away it comes back while the step is not done.
constexpr double kRepointSeconds = 6.0;
} // namespace

void FirstRunTutorial::start() {
    if (PrefsManager::store().getInt(kDoneKey) == 1) {
        m_step = static_cast<int>(steps.size());
        setEnabled(false);
        return;
    }
    m_pointAt = engine().time().time() + pauseBetween;
}

void FirstRunTutorial::point() {
    TutorialMaker* h = hand.get();
    const Step& step = steps[static_cast<size_t>(m_step)];
    if (!h || !step.target) return;
    h->GenerateAtPoint(*step.target);
    h->SendTextMessage(step.message);
}

void FirstRunTutorial::update() {
    if (m_step >= static_cast<int>(steps.size())) return;
    const Step& step = steps[static_cast<size_t>(m_step)];
    // Tested before the timer, so a player who uses the control during the pause moves on without
    // being shown it.
    if (step.done && step.done()) {
        // Raised before m_step moves on, so a listener that reads current() still gets the
        // finished step.
        if (GameEvent* e = stepDone.get()) e->Raise();
        ++m_step;
        m_pointAt = engine().time().time() + pauseBetween;
        if (m_step >= static_cast<int>(steps.size())) {
            PrefsManager::store().setInt(kDoneKey, 1);
            if (TutorialMaker* h = hand.get()) {
                if (SceneObject* box = h->textMessage.get()) box->setActive(false);
            }
        }
        return;
    }
    if (engine().time().time() >= m_pointAt) {
        point();
        m_pointAt = engine().time().time() + kRepointSeconds;
    }
}

} // namespace hh
