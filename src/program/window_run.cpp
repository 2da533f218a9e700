#include "program/window_run.h"

#include "platform/app/windowed_host.h"
#include "platform/core/engine.h"
#include "program/game_setup.h"
#include "program/play_session.h"

#include <iostream>

namespace hh {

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
    if (options.seconds) {
        // A timed run plays the same frames on a slow machine as on a fast one.
        w.frameSeconds = 1.0f / 60.0f;
        w.realSecondsLimit = *options.seconds * 3.0 + 30.0;
    }
    w.screenshot = options.screenshot;
    WindowedHost host(*engine, w);
    if (!host.open()) {
        std::cerr << "heavyhaul: cannot open a window with OpenGL 3.3 (see the log); --headless runs without one\n";
        return 1;
    }
    startSession(*engine, options, content);
    const WindowRun run = host.run();
    if (!options.screenshot.empty() && !run.screenshotWritten) {
        std::cerr << "heavyhaul: the screenshot " << options.screenshot << " could not be written\n";
        return 1;
    }
    return 0;
}

} // namespace hh
