// Runs the engine in an SDL2 window with an OpenGL 3.3 core context: real-time frames (or fixed ones
// for repeatable screenshots), input from SDL, the 3-D view, then the 2-D interface through Dear ImGui.
// Under SDL_VIDEODRIVER=offscreen it renders through EGL and llvmpipe with no display at all.
#pragma once

#include "platform/app/frame_limits.h"
#include "platform/app/sdl_input.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hh {

class Engine;
class Device;
class Display;
class GlRenderer;
class UiLayer;
class UiPainter;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string title = "heavyhaul";
    /// Stop after this much game time; with `screenshot`, the last frame is written first.
    std::optional<double> seconds;
    /// Stop after this much real (unscaled) time too, for a game paused before `seconds` passed.
    double realSecondsLimit = std::numeric_limits<double>::infinity();
    std::filesystem::path screenshot;
    /// Frames of exactly this length instead of real time, so that a timed run ends on the same frame
    /// on a slow machine as on a fast one.
    std::optional<float> frameSeconds;
    /// A long stall (loading, a dragged window) counts as this much, so the game does not leap.
    float maxFrameDelta = kMaxFrameSeconds;
    /// Frames per second with vertical sync off; 0 for as many as the machine can draw.
    int frameRateCap = 60;
    /// The frame time the renderer keeps to, holding back optional work while frames take longer
    /// (0 for none: the picture then depends on the quality level only).
    float frameBudgetSeconds = 0.0f;
};

struct WindowRun {
    std::uint64_t frames = 0;
    double gameSeconds = 0.0;
    /// Time the frames took to make (everything but waiting for the frame cap).
    double workSeconds = 0.0;
    /// Each frame's work, kept in a timed run only (an untimed one may last for hours).
    std::vector<float> frameWorkSeconds;
    bool screenshotWritten = false;

    /// The middle frame's work (a loading hitch or two do not move it as they move the mean); 0 for
    /// no frames kept.
    double medianFrameSeconds() const;
};

class WindowedHost {
public:
    /// The engine should carry a Device, a Display and a UiPainter; the host adds whichever is missing.
    WindowedHost(Engine& engine, WindowOptions options = {});
    ~WindowedHost();
    WindowedHost(const WindowedHost&) = delete;
    WindowedHost& operator=(const WindowedHost&) = delete;

    /// Opens the window, its context and the interface; false (with the reason logged) when there is
    /// no display or no OpenGL 3.3.
    bool open();
    /// Runs frames until the window closes, the game quits or the time is up.
    WindowRun run();
    /// One frame: events, the engine's frame, drawing, the screen. False once the run should end.
    bool frame();
    /// Makes the next frame the last one (its picture becomes the screenshot, if one was asked for).
    void endAfterNextFrame() { m_endAfterNextFrame = true; }
    /// Draws only one frame in `n` (1: every frame); the others are played but not drawn. For stretches
    /// of a run nobody sees (an offscreen window): the last frame is always drawn.
    void drawEvery(int n) { m_drawEvery = n > 1 ? n : 1; }
    /// The window is drawn where nobody can see it (SDL's offscreen video driver).
    bool offscreen() const;
    /// Frames, game time and the screenshot so far.
    const WindowRun& runSoFar() const { return m_run; }

    const GlRenderer* renderer() const { return m_renderer.get(); }
    GlRenderer* renderer() { return m_renderer.get(); }
    const UiLayer* uiLayer() const { return m_uiLayer.get(); }
    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }

private:
    void pollEvents();
    void applyDeviceSettings();
    void updateSize();
    bool timeIsUp() const;

    Engine& m_engine;
    WindowOptions m_options;
    Device& m_device;
    Display& m_display;
    UiPainter& m_painter;
    SdlInput m_input;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::unique_ptr<GlRenderer> m_renderer;
    std::unique_ptr<UiLayer> m_uiLayer; // the interface, cached between frames
    bool m_sdlStarted = false;
    bool m_sensorsStarted = false;
    bool m_imguiStarted = false;
    bool m_quit = false;
    bool m_endAfterNextFrame = false;
    int m_drawEvery = 1;
    int m_pixelWidth = 0, m_pixelHeight = 0;
    int m_appliedVSync = -1;
    int m_appliedOrientation = -1;
    int m_sizeBeforeTurnW = 0, m_sizeBeforeTurnH = 0; // the window a turn started from, restored by the turn back
    std::uint64_t m_lastCounter = 0;
    double m_startGameTime = 0.0, m_startRealTime = 0.0;
    WindowRun m_run;
};

} // namespace hh
