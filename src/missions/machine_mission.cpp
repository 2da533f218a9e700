#include "missions/machine_mission.h"

#include "missions/mission_progress.h"

namespace hh {

MachineMission::MachineMission() { registerMethod("Begin", [this] { Begin(); }); }

void MachineMission::OnEventRaised() {
    GameEventListenerMB::OnEventRaised();
    if (!m_begun) invoke("Begin", beginDelay);
}

void MachineMission::Begin() {
    // A level that closed meanwhile stops its delayed calls with it; one that began already stays as it is.
    if (m_begun || !isActiveAndEnabled()) return;
    m_begun = true;
    onBegin.invoke();
}

void MachineMission::loadPlaced() {
    if (MissionProgress* p = progress.get()) p->stepDone();
}

} // namespace hh
