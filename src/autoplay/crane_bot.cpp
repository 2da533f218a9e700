/*
 * Works a crane by holding one panel button at a time, moved on by update() through a small state
 * machine. Each load takes two rounds of raise, aim and lower: the first ends when the hook takes
 * the load, the second when the load is placed. m_carrying tells which round it is, and so which
 * target to aim at; m_load then moves on. Nothing is pressed until find() has located the crane,
 * and Done is final.
 */
#include "autoplay/crane_bot.h"

#include "missions/mission_progress.h"
#include "missions/static_crane_controller.h"
#include "platform/ui/canvas.h"

#include <cmath>
#include <cstdio>

namespace hh {

namespace {
constexpr float kTravelRope = 6.0f;   // rope length while the jib turns: the load clears everything below
// Wider than half a frame's turn, so the jib can't step over the band: from 0.7 degrees off, one
// turn of 0.4 leaves 0.3, which is inside.
constexpr float kAngleTolerance = 0.6f; // degrees; a frame's turn is 0.4
constexpr float kReachTolerance = 0.08f; // metres; a frame's run is 0.05

Vec2 flat(const Vec3& v) { return {v.x, v.z}; }
} // namespace

// A progress that is not found yet counts as unfinished, so the bot keeps control while it is
// still looking.
bool CraneBot::drivesNow() const {
    const MissionProgress* p = m_progress.get();
    return !p || !p->complete();
}

std::string CraneBot::describeState() const {
    static const char* names[] = {"waiting", "raise", "aim", "lower", "done"};
    char buf[120];
    std::snprintf(buf, sizeof buf, "crane %s, load %zu%s, holding %s", names[static_cast<int>(m_phase)], m_load,
                  m_carrying ? " (carried)" : "", m_finger.holding().c_str());
    return buf;
}

bool CraneBot::find() {
    if (m_crane) return true;
    // m_sinceSearch starts huge, so the first call searches at once; after a failure the next try
    // waits half a second of unscaled time.
    m_sinceSearch += engine().time().unscaledDeltaTime();
    if (m_sinceSearch < 0.5f) return false;
    m_sinceSearch = 0.0f;
    staticCraneController* crane = findInOpenLevel<staticCraneController>(engine());
    if (!crane) return false;
    m_crane = crane;
    m_progress = crane->getComponentInParent<MissionProgress>();
    // m_load indexes this list as well as setup.loads and setup.markers, so the pickables have to
    // come in the setup's order.
    if (Transform* parent = crane->transform().parent())
        for (CranePickable* p : parent->sceneObject().getComponentsInChildren<CranePickable>()) m_loads.emplace_back(p);
    return true;
}

bool CraneBot::aimAt(const Vec3& target, SceneObject* panel) {
    staticCraneController& crane = *m_crane;
    const Vec2 foot = flat(crane.transform().position());
    const Vec2 trolley = flat(crane.slidingBody->position());
    const Vec2 want = flat(target) - foot;
    const Vec2 now = trolley - foot;
    // The sign picks the button, so the difference is wrapped: from 170 to -170 degrees is 20 to
    // the right, not 340 to the left.
    const float turn = wrapDegrees(yawOf({want.x, 0.0f, want.y}) - yawOf({now.x, 0.0f, now.y}));
    if (std::abs(turn) > kAngleTolerance) {
        m_finger.hold(panel, turn > 0.0f ? "JibRight" : "JibLeft");
        return false;
    }
    // Reach is compared only once the bearing fits. With the target 12 m from the foot and the
    // trolley at 9 m, run is 3 and the trolley goes out.
    const float run = glm::length(want) - glm::length(now);
    if (std::abs(run) > kReachTolerance) {
        m_finger.hold(panel, run > 0.0f ? "TrolleyOut" : "TrolleyIn");
        return false;
    }
    m_finger.release();
    return true;
}

void CraneBot::update() {
    if (!find() || setup.loads.empty()) return;
    staticCraneController* crane = m_crane.get();
    if (!crane || !crane->slidingBody || !crane->rope) return;
    if (!drivesNow() || m_phase == Phase::Done) {
        m_finger.release();
        m_phase = Phase::Done;
        return;
    }
    SceneObject* panel = crane->CraneCanvas ? &crane->CraneCanvas->sceneObject() : nullptr;
    if (m_phase == Phase::Waiting) {
        if (!crane->isInitiated) return;
        m_phase = Phase::Raise;
    }
    CranePickable* load = m_load < m_loads.size() ? m_loads[m_load].get() : nullptr;
    if (!load || m_load >= setup.markers.size()) return;
    const float rope = crane->rope->localScale().y;
    switch (m_phase) {
    case Phase::Raise:
        if (rope > kTravelRope) m_finger.hold(panel, "RopeUp");
        else {
            m_finger.release();
            m_phase = Phase::Aim;
        }
        break;
    case Phase::Aim:
        if (aimAt(m_carrying ? setup.markers[m_load].position : setup.loads[m_load].position, panel)) m_phase = Phase::Lower;
        break;
    case Phase::Lower:
        if (!m_carrying && load->carried()) {
            m_carrying = true;
            m_finger.release();
            m_phase = Phase::Raise;
        } else if (m_carrying && load->isPlaced()) {
            m_carrying = false;
            m_finger.release();
            ++m_load;
            m_phase = Phase::Raise;
        } else if (rope >= crane->ropeDownLimit) {
            // All the way down and nothing taken: lift and aim again.
            m_finger.release();
            // m_carrying stays as it is, so the next aim goes for the same container or pad.
            m_phase = Phase::Raise;
        } else {
            m_finger.hold(panel, "RopeDown");
        }
        break;
    default: break;
    }
}

} // namespace hh
