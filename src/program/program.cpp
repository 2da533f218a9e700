/*
 * Turns the command line into options and hands them to the one runner that fits. Validators
 * reject bad values while parsing, and the checks after it reject combinations that make no sense
 * together. The runners are tried in a fixed order and the first match returns, so a later test
 * may rely on the earlier ones having failed. Usage errors exit with 2 and content errors with 3;
 * otherwise the chosen runner's own status is returned.
 */
#include "program/program.h"

#include "platform/app/headless_host.h"
#include "platform/core/engine.h"
#include "program/game_setup.h"
#include "program/options.h"
#include "program/prefs_command.h"
#include "program/autoplay_run.h"
#include "program/mode_autoplay.h"
#include "program/infinite_run.h"
#include "program/portrait_run.h"
#include "program/window_run.h"
#include "program/script_run.h"
#include "scenes/content.h"
#include "scenes/content_reader.h"
#include "platform/core/json_io.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cfloat>
#include <cmath>
#include <iostream>

namespace hh {

namespace {

// Kept apart from kContentError, so a script can tell a mistyped command from bad content.
constexpr int kUsageError = 2;

// Validators with one-line messages that name the value.
const CLI::Validator kPositive(
    [](std::string& v) {
        try {
            size_t used = 0;
            const double d = std::stod(v, &used);
            // std::stod stops at the first character it can't use, so the count must cover the
            // whole text: "5s" uses 1 of 2 characters and is refused. It also accepts "inf" and
            // "nan", hence the finite test. An empty or oversized number throws and falls through
            // to the message.
            if (used == v.size() && d > 0.0 && std::isfinite(d)) return std::string();
        } catch (const std::exception&) {
        }
        return "'" + v + "' is not a positive number";
    },
    "SECONDS");
const CLI::Validator kNonNegativeInt(
    [](std::string& v) {
        try {
            size_t used = 0;
            const long long n = std::stoll(v, &used);
            // The upper bound of 1000000000 fits a 32-bit int, so the later conversion to an int
            // option can't overflow. "2.5" is refused because parsing stops at the dot, after 1 of
            // 3 characters.
            if (used == v.size() && n >= 0 && n <= 1000000000LL) return std::string();
        } catch (const std::exception&) {
        }
        return "'" + v + "' is not a whole number of 0 or more";
    },
    "N");

// A value a float of the store can hold: finite and within its range.
const CLI::Validator kFiniteFloat(
    [](std::string& v) {
        try {
            size_t used = 0;
            const double d = std::stod(v, &used);
            // Tested as a double, before anything is narrowed: 1e39 is a finite double but exceeds
            // FLT_MAX, about 3.4e38, so it is refused here.
            if (used == v.size() && std::isfinite(d) && std::fabs(d) <= FLT_MAX) return std::string();
        } catch (const std::exception&) {
        }
        return "'" + v + "' is not a finite number a float can hold";
    },
    "V");

// Prints the message and returns the status, so a check can end the program with a single return.
int usageError(const std::string& message) {
    std::cerr << "heavyhaul: " << message << "\n";
    return kUsageError;
}

constexpr int kContentError = 3;

int printLevels(const ProgramOptions& options) {
    const GameContent content = loadContent(contentDirFor(options));
    nlohmann::json out = nlohmann::json::array();
    for (size_t i = 0; i < content.levels.size(); ++i) {
        const LevelEntry& l = content.levels[i];
        // The index is the number --level takes. "traffic" is true only when the level sets both
        // of its traffic flags.
        out.push_back({{"index", i},
                       {"mode", std::string(toString(l.mode))},
                       {"checkpoints", l.checkpoints.size()},
                       {"hitsAllowed", l.hitsAllowed},
                       {"traffic", l.toLoadTraffic && l.townTraffic},
                       {"mission", l.mission},
                       {"vehicles", l.vehicles}});
    }
    std::cout << writeJson(out) << std::endl;
    return 0;
}

// Runs a scene for a fixed time with no bot and no level choice. It is the last headless case,
// reached when no script, level, free roam or bot was asked for, so --seconds is the one thing
// left that can end it.
int runHeadless(const ProgramOptions& options) {
    if (!options.seconds) return usageError("--headless needs --seconds S, --autoplay or --script FILE");
    auto engine = createGameEngine(options);
    // The engine holds the scene list, so the index can be checked only after the engine exists
    // and must be checked before loading.
    if (!engine->scenes().hasScene(options.scene)) return usageError("--scene: no scene has build index " + std::to_string(options.scene));
    engine->scenes().loadScene(options.scene);
    HeadlessHost host(*engine);
    // The real-time ceiling is generous but finite: 30 game seconds may take 30 * 10 + 60 = 360
    // real ones.
    const HeadlessRun run = host.run(*options.seconds, *options.seconds * 10.0 + 60.0);
    nlohmann::json out{{"frames", run.frames},
                       {"game_seconds", std::round(run.gameSeconds * 1000.0) / 1000.0},
                       {"scenes_loaded", engine->scenes().loadHistory()}};
    std::cout << writeJson(out) << std::endl;
    return 0;
}

} // namespace

int runProgram(int argc, char** argv) {
    CLI::App app{"heavyhaul: drive buses and trucks through career routes, parking courses and free roam."};
    app.set_version_flag("--version", "heavyhaul 0.1");
    app.fallthrough(); // the common options may follow a subcommand: `heavyhaul ui-tree --scene 1`
    // The parser keeps references to these fields and fills them during parse, so the object must
    // stay alive and in place until then.
    ProgramOptions o;
    app.add_flag("--headless", o.headless, "Run with no window, GPU or sound, at fixed steps, as fast as possible");
    app.add_option("--seconds", o.seconds, "Run this many seconds of game time, then exit")->check(kPositive);
    app.add_option("--scene", o.scene, "Start in the scene of this build index (0 menu, 1 gameplay)")->check(kNonNegativeInt);
    app.add_option("--seed", o.seed, "Seed of the random generator")->check(kNonNegativeInt);
    app.add_option("--data-dir", o.dataDir, "Folder of the save data (default $XDG_DATA_HOME/heavyhaul)");
    app.add_option("--level", o.level, "Play this level of the level list (see `heavyhaul levels`)")->check(kNonNegativeInt);
    app.add_option("--vehicle", o.vehicle, "Drive this vehicle of the garage (0 first)")->check(kNonNegativeInt);
    app.add_option("--portrait-level", o.portraitLevel,
                   "Play this level of the portrait parking game (see `heavyhaul portrait-levels`; 0 first)")
        ->check(kNonNegativeInt);
    app.add_flag("--free-roam", o.freeRoam, "Roam the world freely instead of playing a level");
    app.add_flag("--autoplay", o.autoplay, "The bot driver plays the level");
    app.add_option("--max-seconds", o.maxSeconds,
                   "Give up an autoplay after this much game time (default 600; --seconds overrides it); "
                   "no script wait may be longer")
        ->check(kPositive);
    app.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame (with --seconds or --script)");
    app.add_flag("--fullscreen", o.fullscreen, "Play in full screen");
    app.add_option("--memory-mb", o.memoryMb, "Pretend the device has this much memory (tests the device tier)")
        ->check(kNonNegativeInt);
    app.add_option("--trace", o.trace, "Headless level run: write the vehicle's state every second to this file (JSON lines)");
    app.add_option("--log-level", o.logLevel, "Engine log lines shown on standard error")
        ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
    app.add_option("--content", o.contentDir, "Read the levels, vehicles and world from this folder")->check(CLI::ExistingDirectory);
    app.add_option("--ads", o.ads, "How ad loads end: fill (after half a second), no-fill (they fail) or slow (after 6 s)")
        ->check(CLI::IsMember({"fill", "no-fill", "slow"}));
    app.add_flag("--infinite", o.infinite, "Drive the endless highway of the infinite drive (scene 3)");
    app.add_option("--location", o.location, "The infinite drive's environment: Desert, Forest, City or Snow")
        ->check(CLI::Validator(
            [](std::string& v) {
                return isInfiniteLocation(v) ? std::string()
                                             : "'" + v + "' is not an environment of the infinite drive (Desert, Forest, City or Snow)";
            },
            "ENV"));
    app.add_flag("--offline", o.offline, "The device has no internet: no ads are shown and rewarded buttons say so");
    auto* levels = app.add_subcommand("levels", "Print the level list as JSON");
    auto* portraitLevels = app.add_subcommand("portrait-levels", "Print the portrait parking levels as JSON");
    auto* uiTree = app.add_subcommand("ui-tree", "Print the interface of a scene as JSON (--scene N, default 0)");
    app.add_option("--script", o.script, "Play a script of interface steps (click, back, wait, autoplay, expect-...)");

    // The subcommands below capture this by reference. Their callbacks record the action during
    // parse, and the command itself runs later, once the common options are known too.
    PrefsCommand prefsCmd;
    auto* prefs = app.add_subcommand("prefs", "Inspect or repair the save data");
    // Exactly one action is required, so a bare `prefs` is a usage error and doesn't fall back to
    // the List default.
    prefs->require_subcommand(1);
    prefs->add_subcommand("list", "Print every key with its type and value as JSON")->callback([&] {
        prefsCmd.action = PrefsCommand::Action::List;
    });
    auto* get = prefs->add_subcommand("get", "Print the value of a key");
    get->add_option("KEY", prefsCmd.key, "The key")->required();
    get->callback([&] { prefsCmd.action = PrefsCommand::Action::Get; });
    auto* set = prefs->add_subcommand("set", "Store a value under a key");
    set->add_option("KEY", prefsCmd.key, "The key")->required();
    auto* asInt = set->add_option("--int", prefsCmd.intValue, "Store an integer");
    auto* asFloat = set->add_option("--float", prefsCmd.floatValue, "Store a float")->check(kFiniteFloat);
    auto* asString = set->add_option("--string", prefsCmd.stringValue, "Store a string");
    // excludes returns the option it was called on, so this line bars --int with --float and --int
    // with --string; the next one bars the remaining pair.
    asInt->excludes(asFloat)->excludes(asString);
    asFloat->excludes(asString);
    // Runs inside app.parse, so the exception thrown here lands in the ParseError handler below
    // and ends as a usage error.
    set->callback([&] {
        if (!prefsCmd.intValue && !prefsCmd.floatValue && !prefsCmd.stringValue)
            throw CLI::ValidationError("prefs set", "needs one of --int, --float or --string");
        prefsCmd.action = PrefsCommand::Action::Set;
    });
    prefs->add_subcommand("repair", "Move a damaged save aside, keeping what can be read in a fresh one")->callback([&] {
        prefsCmd.action = PrefsCommand::Action::Repair;
    });

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        // Help and version requests arrive as exceptions too. Success derives from ParseError, so
        // it must be caught first, or `--help` would exit with 2.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }

    // The scene number alone can't tell a typed value from the default, and the checks below treat
    // the two differently.
    o.sceneGiven = app.count("--scene") > 0;
    try {
        // Subcommands go first, so the checks on playing options below don't apply to them:
        // `levels --trace x` still lists the levels.
        if (prefs->parsed()) return runPrefsCommand(prefsCmd, dataDirFor(o));
        if (levels->parsed()) return printLevels(o);
        if (uiTree->parsed()) return printUiTree(o);
        if (portraitLevels->parsed()) return printPortraitLevels(o);
        // With a script, a portrait level goes on to runScript instead, which starts the same
        // session.
        if (o.portraitLevel && o.headless && o.script.empty()) return runPortrait(o);
        if (!o.location.empty() && !o.infinite) return usageError("--location is the environment of --infinite");
        if (o.infinite && (o.level || o.freeRoam || o.portraitLevel || o.sceneGiven))
            return usageError("--infinite is scene 3: it takes no --level, --free-roam, --portrait-level or --scene");
        // A scripted or windowed infinite drive passes this point and reaches runScript or
        // runWindowed below.
        if (o.infinite && o.headless && o.script.empty()) {
            if (!o.autoplay && !o.seconds) return usageError("--headless --infinite needs --autoplay or --seconds S");
            return runInfiniteAutoplay(o);
        }
        // The bot isn't required: `--headless --level 3 --seconds 20` is a level run as well. A
        // script rules it out, since the script decides what is played.
        const bool levelRun = o.headless && o.script.empty() && (o.autoplay || o.level || o.freeRoam);
        // Refused rather than ignored, so nobody waits for a trace file that would never be
        // written.
        if (!o.trace.empty() && !levelRun)
            return usageError(
                "--trace is written by a headless level run only (--headless with --level N, --free-roam or --autoplay)");
        // A bot run of a scene: the extra modes have their own; levels are played in the gameplay scene.
        const bool sceneRun = o.autoplay && o.sceneGiven && o.scene != 1 && o.script.empty();
        if (sceneRun && !isModeScene(o.scene))
            return usageError("--scene " + std::to_string(o.scene) +
                              " --autoplay: the bot plays levels (scene 1, with --level N), portrait levels (scene 5, with "
                              "--portrait-level N) and scenes 6, 7 and 8");
        if (sceneRun && (o.level || o.freeRoam))
            return usageError("--level and --free-roam are levels of scene 1, not of scene " + std::to_string(o.scene));
        if (o.headless && !o.script.empty()) return runScript(o);
        // Both hold for, say, `--headless --autoplay --scene 6`. This must come before the plain
        // levelRun case, which would otherwise send the scene to the level runner.
        if (levelRun && sceneRun) {
            if (!o.trace.empty()) return usageError("--trace is written by a level run only");
            return runModeAutoplay(o);
        }
        if (levelRun) return runAutoplay(o);
        if (o.headless) return runHeadless(o);
        // Only windowed runs get this far, and a screenshot of the last frame needs something that
        // ends the run.
        if (!o.screenshot.empty() && !o.seconds && o.script.empty()) return usageError("--screenshot needs --seconds S or --script FILE");
        return runWindowed(o);
    } catch (const ContentError& e) {
        std::cerr << "heavyhaul: " << e.what() << "\n";
        return kContentError;
    }
}

} // namespace hh
