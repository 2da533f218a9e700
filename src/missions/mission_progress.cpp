/*
 * Counts steps up to the total and fires completion on the step that reaches it.
 */
#include "missions/mission_progress.h"

namespace hh {

void MissionProgress::stepDone() {
    if (m_done >= total) return;
    ++m_done;
    if (complete()) onComplete.invoke();
}

std::string MissionProgress::steps() const { return std::to_string(m_done) + "/" + std::to_string(total); }

} // namespace hh
