#include "program/window_run.h"

#include "platform/app/windowed_host.h"
#include "platform/core/engine.h"
#include "program/game_setup.h"
#include "program/play_session.h"
#include "program/script_run.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>

namespace hh {

namespace {

constexpr int kUnseenDrawEvery = 12; // five pictures a second of game time

/// A script's frames in the window: fixed frames of 1/60 s, drawn as they are played. In an offscreen
/// window a bot's drive is drawn at a few frames a second: nobody sees it, and the software renderer
/// would take minutes over a level.
class WindowFrames : public ScriptFrames {
public:
    WindowFrames(Engine& engine, WindowedHost& host) : m_engine(engine), m_host(host) {}
    void run(double gameSeconds, double realSeconds, const std::function<bool()>& stop, bool driven) override {
        const double startGame = m_engine.time().time(), startReal = m_engine.time().unscaledTime();
        const double halfFrame = 0.5 / 60.0;
        if (driven && m_host.offscreen()) m_host.drawEvery(kUnseenDrawEvery);
        while (!m_closed && m_engine.time().time() - startGame + halfFrame < gameSeconds &&
               m_engine.time().unscaledTime() - startReal + halfFrame < realSeconds) {
            m_closed = !m_host.frame();
            if (stop && stop()) break;
        }
        m_host.drawEvery(1);
    }
    bool closed() const override { return m_closed; }

private:
    Engine& m_engine;
    WindowedHost& m_host;
    bool m_closed = false;
};

} // namespace

int runWindowed(const ProgramOptions& options) {
    auto content = std::make_shared<const GameContent>(loadContent(contentDirFor(options)));
    if (const std::string problem = checkChoice(options, *content); !problem.empty()) {
        std::cerr << "heavyhaul: " << problem << "\n";
        return 2;
    }
    auto engine = createGameEngine(options, true);
    WindowOptions w;
    w.fullscreen = options.fullscreen;
    w.seconds = options.seconds;
    if (options.seconds || !options.script.empty()) {
        // A timed run plays the same frames on a slow machine as on a fast one.
        w.frameSeconds = 1.0f / 60.0f;
        if (options.seconds) w.realSecondsLimit = *options.seconds * 3.0 + 30.0;
    }
    w.screenshot = options.screenshot;
    // The game keeps to 60 frames a second before it smooths its edges.
    w.frameBudgetSeconds = 1.0f / 60.0f;
    if (options.portraitLevel) {
        // A run that starts upright opens a phone-shaped window.
        w.width = 720;
        w.height = 1280;
    }
    WindowedHost host(*engine, w);
    if (!host.open()) {
        std::cerr << "heavyhaul: cannot open a window with OpenGL 3.3 (see the log); --headless runs without one\n";
        return 1;
    }
    startSession(*engine, options, content);
    WindowRun run;
    int status = 0;
    if (!options.script.empty()) {
        WindowFrames frames(*engine, host);
        status = playScript(*engine, options, content, frames);
        host.endAfterNextFrame(); // the end of the script is the screenshot
        if (!frames.closed()) host.frame();
        run = host.runSoFar();
    } else {
        run = host.run();
        if (options.seconds && run.frames > 0) {
            // A timed run reports how fast the machine drew it, as the frame-time readout would.
            const double meanMs = run.workSeconds / static_cast<double>(run.frames) * 1000.0;
            const double medianMs = run.medianFrameSeconds() * 1000.0;
            std::cout << nlohmann::json{{"frames", run.frames},
                                        {"game_seconds", std::round(run.gameSeconds * 100.0) / 100.0},
                                        {"mean_frame_ms", std::round(meanMs * 100.0) / 100.0},
                                        {"fps", std::round(10000.0 / meanMs) / 10.0},
                                        {"median_frame_ms", std::round(medianMs * 100.0) / 100.0},
                                        {"median_fps", medianMs > 0.0 ? std::round(10000.0 / medianMs) / 10.0 : 0.0}}
                             .dump()
                      << std::endl;
        }
    }
    if (!options.screenshot.empty() && !run.screenshotWritten) {
        std::cerr << "heavyhaul: the screenshot " << options.screenshot << " could not be written\n";
        return 1;
    }
    return status;
}

} // namespace hh
