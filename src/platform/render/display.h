// Display: the hook through which the 2-D interface is drawn over the 3-D view each frame, and how
// long the window host takes per frame. Headless runs have one too; its drawers simply never run.
#pragma once

#include "platform/core/component.h"
#include "platform/core/engine.h"

#include <functional>
#include <string>
#include <vector>

namespace hh {

class Display : public EngineSystem {
public:
    using Drawer = std::function<void()>;

    /// `draw` runs once per drawn frame inside a Dear ImGui frame, after the 3-D view, while `owner`
    /// is active and enabled; it is forgotten when `owner` is destroyed. The interface font is
    /// DejaVu Sans rasterised at kFontPixels (ImGui's default font); draw it at other sizes with
    /// ImDrawList::AddText(font, size, ...).
    void addDrawer(Component& owner, Drawer draw);
    void removeDrawers(const Component& owner);
    /// Runs the drawers in the order they were added; one added meanwhile runs from the next frame.
    void drawInterface();
    int drawerCount() const;

    static constexpr float kFontPixels = 32.0f;

    /// The window host reports each frame's working time (everything but waiting for the frame cap).
    void recordFrame(float seconds);
    /// Smoothed working time of a frame, 0 until a frame was drawn.
    float frameSeconds() const { return m_frameSeconds; }
    float framesPerSecond() const { return m_frameSeconds > 0.0f ? 1.0f / m_frameSeconds : 0.0f; }
    /// The window host reports the side, in texels, of the shadow map the last frame used (0 for none).
    void recordShadowMap(int texels) { m_shadowMapTexels = texels; }
    int shadowMapTexels() const { return m_shadowMapTexels; }
    /// The window host reports how the last frame's edges were anti-aliased: multisampled with this
    /// many samples a pixel (0 for none), or smoothed after drawing, or that smoothing was held back
    /// for the frame rate.
    void recordAntiAliasing(int samples, bool smoothed, bool heldBack = false) {
        m_samples = samples;
        m_smoothed = smoothed;
        m_smoothingHeldBack = heldBack;
    }
    /// What the readout says of it: "4x MSAA", "FXAA", "FXAA held back for the frame rate" or "no
    /// anti-aliasing".
    std::string antiAliasingLabel() const;

private:
    struct Entry {
        Ref<Component> owner;
        Drawer draw;
    };
    std::vector<Entry> m_drawers;
    float m_frameSeconds = 0.0f;
    int m_shadowMapTexels = 0;
    int m_samples = 0;
    bool m_smoothed = false;
    bool m_smoothingHeldBack = false;
};

} // namespace hh
