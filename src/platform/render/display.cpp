#include "platform/render/display.h"

#include <algorithm>

namespace hh {

std::string Display::antiAliasingLabel() const {
    if (m_samples > 0) return std::to_string(m_samples) + "x MSAA";
    if (m_smoothed) return "FXAA";
    return m_smoothingHeldBack ? "FXAA held back for the frame rate" : "no anti-aliasing";
}

void Display::addDrawer(Component& owner, Drawer draw) { m_drawers.push_back({Ref<Component>(owner), std::move(draw)}); }

void Display::removeDrawers(const Component& owner) {
    for (Entry& e : m_drawers) {
        if (e.owner.get() == &owner) e.owner.reset();
    }
}

void Display::drawInterface() {
    const size_t n = m_drawers.size();
    for (size_t i = 0; i < n; ++i) {
        // Copied, so that a drawer may add or remove drawers (its own included) while it runs.
        Component* c = m_drawers[i].owner.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        Drawer draw = m_drawers[i].draw;
        draw();
    }
    std::erase_if(m_drawers, [](const Entry& e) { return !e.owner; });
}

int Display::drawerCount() const {
    return static_cast<int>(std::count_if(m_drawers.begin(), m_drawers.end(), [](const Entry& e) { return bool(e.owner); }));
}

void Display::recordFrame(float seconds) {
    // The same smoothing as a frame-time overlay: steady enough to read, quick to follow a change.
    m_frameSeconds = m_frameSeconds == 0.0f ? seconds : m_frameSeconds + (seconds - m_frameSeconds) * 0.1f;
}

} // namespace hh
