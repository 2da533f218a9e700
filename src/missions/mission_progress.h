// How far the player is through a level's mission: the steps done of the steps it has. Each mission's
// controllers report a step as the player completes it; the bot's report and the level's own wiring read it.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"

#include <string>

namespace hh {

class MissionProgress : public Component {
public:
    std::string kind = "none"; // the level's mission ("Trailer", "Crane", ...)
    int total = 0;             // steps the mission has
    /// Invoked once, when the last step is done.
    CallbackList onComplete;

    int done() const { return m_done; }
    bool complete() const { return total > 0 && m_done >= total; }
    /// One more step done; calls after the last step change nothing (the mission completes once).
    void stepDone();
    /// "done/total", as reports show it.
    std::string steps() const;

private:
    int m_done = 0;
};

} // namespace hh
