#include "platform/render/frame_budget.h"

#include <algorithm>

namespace hh {

void FrameBudget::setBudget(float seconds) {
    m_budget = std::max(seconds, 0.0f);
    m_allowed = true;
    m_window.clear();
    m_withWork = 0.0f;
    m_cost = -1.0f;
}

void FrameBudget::record(float seconds, bool workDone) {
    if (m_budget <= 0.0f) return;
    // A window holds frames of one kind only: with the work, or without it.
    if (!m_window.empty() && workDone != m_windowWorked) m_window.clear();
    m_windowWorked = workDone;
    m_window.push_back(seconds);
    if (static_cast<int>(m_window.size()) < kWindow) return;
    std::nth_element(m_window.begin(), m_window.begin() + kWindow / 2, m_window.end());
    const float median = m_window[kWindow / 2];
    m_window.clear();
    if (workDone) {
        if (median > m_budget) {
            m_allowed = false;
            m_withWork = median;
            m_cost = -1.0f;
        }
        return;
    }
    // The first window without the work tells what it cost.
    if (m_cost < 0.0f) m_cost = std::max(m_withWork - median, 0.0f);
    if (median + m_cost <= m_budget * kHeadroom) m_allowed = true;
}

} // namespace hh
