// The renderer interface the hosts drive: the OpenGL renderer in a window, the null renderer in
// headless runs. Game code never sees which one runs; it only fills the scene.
#pragma once

#include <filesystem>

namespace hh {

class Engine;

class Renderer {
public:
    virtual ~Renderer() = default;
    /// Draws the loaded scenes through their enabled cameras into a framebuffer of this many pixels.
    virtual void render(const Engine& engine, int width, int height) = 0;
    /// Writes the frame drawn so far (before it is shown) as a PNG; false when there is none.
    virtual bool writeScreenshot(const std::filesystem::path& file, int width, int height) = 0;
    /// Called when the frame is drawn, just before it is handed to the screen.
    virtual void frameDrawn() {}
    /// Called once the frame is handed to the screen (after the swap).
    virtual void frameShown() {}
    /// What the frame took to make (everything but waiting for a frame cap).
    virtual void frameWorked(float /*seconds*/) {}
};

/// Draws nothing and needs no window, GPU or display.
class NullRenderer : public Renderer {
public:
    void render(const Engine&, int, int) override {}
    bool writeScreenshot(const std::filesystem::path&, int, int) override { return false; }
};

} // namespace hh
