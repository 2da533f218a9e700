// Driving the interface from outside: `heavyhaul ui-tree` prints a scene's widgets as JSON, and
// `heavyhaul [--headless] --script FILE` plays a plain-text script of steps, one per line (in the
// window too, to watch a flow or take a screenshot at its end):
//   click PATH-OR-LABEL     tap a control, as a finger would
//   back                    the back key (Escape)
//   wait SECONDS            let the game run (no longer than the run's limit, --max-seconds)
//   autoplay                the bot driver plays the current level until it is cleared or failed
//   expect-scene N          the scene shown has this build index
//   expect-text PATH TEXT   a text shows exactly this
//   expect-shown PATH       the widget or object there is on screen now
//   expect-hidden PATH      it is not on screen now (or is gone)
//   expect-pref KEY VALUE   the save holds this value under KEY ("Vehicle 1", quoted, for a key with blanks)
// Blank lines and lines starting with # are skipped. Every line is checked before the first step
// runs; the first failed step stops the run.
#pragma once

#include "program/options.h"

#include <functional>
#include <memory>

namespace hh {

class Engine;
struct GameContent;

/// Plays the frames a script waits for: headless as fast as the CPU allows, or in the window.
class ScriptFrames {
public:
    virtual ~ScriptFrames() = default;
    /// Frames until `gameSeconds` of game time or `realSeconds` of real time have passed, or `stop`
    /// (checked after every frame) returns true. `driven`: the bot plays these frames, nobody acts on
    /// what they show.
    virtual void run(double gameSeconds, double realSeconds, const std::function<bool()>& stop = {},
                     bool driven = false) = 0;
    /// True once no more frames can run (the player closed the window).
    virtual bool closed() const { return false; }
};

int printUiTree(const ProgramOptions& options);
/// Headless: loads the game, plays the script, prints the summary; exit status 0, 1 (a step failed) or 2.
int runScript(const ProgramOptions& options);
/// Plays the script of `options.script` on a game whose session has started; prints the summary and
/// returns the exit status.
int playScript(Engine& engine, const ProgramOptions& options, const std::shared_ptr<const GameContent>& content,
               ScriptFrames& frames);

} // namespace hh
