/*
 * Plays a script of interface steps against a running game and prints a JSON summary, or prints a
 * scene's widgets. The script is read and parsed in full before a step is played; the steps then
 * act through the interface and input systems and let frames pass so the game can react. Frames
 * come from a ScriptFrames object, so the same player works with whichever host the caller
 * supplies. The first failure text ends the loop and decides both the summary and the exit status.
 */
#include "program/script_run.h"

#include "autoplay/bot_driver.h"
#include "autoplay/mission_bots.h"
#include "gameplay/game_controller_script.h"
#include "platform/app/headless_host.h"
#include "platform/core/engine.h"
#include "platform/core/json_io.h"
#include "platform/core/temp_folder.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "program/game_setup.h"
#include "program/play_session.h"
#include "program/script_run_steps.h"
#include "progress/prefs_manager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>


#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

namespace hh {

namespace {

constexpr double kAutoplayLimit = 900.0; // game seconds the bot may take for a level
constexpr int kClickPatienceFrames = 180; // how long a click waits for its control to show
constexpr double kNoGameLimit = std::numeric_limits<double>::infinity();
// 16 shifted left by 20 is 16777216 bytes; the error message shifts it back to print 16 MB.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;

/// Runs whole frames of real time: a paused game (time scale 0) still draws and takes taps.
void runFrames(ScriptFrames& frames, int count) { frames.run(kNoGameLimit, count * double(HeadlessHost::kFrameSeconds)); }

// Adapts the headless host to the interface playScript uses. The last argument of run has no
// effect here.
class HeadlessFrames : public ScriptFrames {
public:
    explicit HeadlessFrames(Engine& engine) : m_host(engine) {}
    void run(double gameSeconds, double realSeconds, const std::function<bool()>& stop, bool) override {
        m_host.run(gameSeconds, realSeconds, stop);
    }

private:
    HeadlessHost m_host;
};

nlohmann::json widgetTree(UiSystem& ui) {
    nlohmann::json out = nlohmann::json::array();
    for (const UiWidgetInfo& w : ui.widgets()) {
        out.push_back({{"path", w.path()},
                       {"kind", uiWidgetKindName(w.kind)},
                       {"label", w.label()},
                       {"shown", w.shown},
                       {"pressable", w.pressable}});
    }
    return out;
}

// Gives text so it can be compared with the script's expected value. An absent key reads as
// "<missing>", which lets a script expect that a key isn't there; floats use their shortest form,
// such as 0.1.
std::string storedValue(const std::string& key) {
    auto v = PrefsManager::store().get(key);
    if (!v) return "<missing>";
    switch (v->type) {
    case PreferenceStore::Type::Int: return std::to_string(v->i);
    case PreferenceStore::Type::Float: return fmt::format("{}", v->f);
    case PreferenceStore::Type::String: return v->s;
    }
    return {};
}

// The object's own Text wins over one among its children. An object without either doesn't end the
// search: the next scene may hold the same path.
Text* findText(Engine& engine, const std::string& path) {
    for (Scene* s : engine.scenes().allScenes()) {
        if (SceneObject* o = s->find(path)) {
            if (Text* t = o->getComponent<Text>()) return t;
            if (Text* t = o->getComponentInChildren<Text>(true)) return t;
        }
    }
    return nullptr;
}

/// Whether the widget or object at `path` is on screen now; empty when there is none.
std::optional<bool> shownNow(Engine& engine, UiSystem& ui, const std::string& path) {
    // The widget list is asked first and its first match decides. Objects that aren't widgets,
    // such as a plain panel, are found through the scenes instead.
    for (const UiWidgetInfo& w : ui.widgets())
        if (w.path() == path) return w.shown;
    for (Scene* s : engine.scenes().allScenes())
        if (SceneObject* o = s->find(path)) return o->activeInHierarchy();
    return std::nullopt;
}

} // namespace

int printUiTree(const ProgramOptions& options) {
    // Listing the interface is not playing: unless a save folder is named, the menu's first-run grant
    // and every other write go to a store in memory, and the log and analytics to a scratch folder, so
    // the player's save data stay exactly as they were.
    std::optional<TempFolder> scratch;
    // A copy, so that options.dataDir still tells below whether the caller named a folder after
    // run.dataDir has been filled in.
    ProgramOptions run = options;
    if (options.dataDir.empty()) {
        run.dataDir = scratch.emplace("heavyhaul-ui-tree").path().string();
        if (run.dataDir.empty()) {
            std::cerr << "heavyhaul: ui-tree: cannot make a scratch folder for the log and analytics\n";
            return 1;
        }
    }
    // Declared after scratch and so destroyed before it: the engine is gone by the time the folder
    // object is cleaned up.
    auto engine = createGameEngine(run, false, options.dataDir.empty() ? SaveStore::Memory : SaveStore::DataFolder);
    if (!engine->scenes().hasScene(options.scene)) {
        std::cerr << "heavyhaul: --scene: no scene has build index " << options.scene << "\n";
        return 2;
    }
    engine->scenes().loadScene(options.scene);
    // Game time is unlimited here; the real-time limit of one second ends the run.
    HeadlessHost(*engine).run(kNoGameLimit, 1.0); // one second, so start-up screens have come and gone
    std::cout << writeJson(widgetTree(engine->system<UiSystem>())) << std::endl;
    return 0;
}

int runScript(const ProgramOptions& options) {
    auto content = std::make_shared<const GameContent>(loadContent(contentDirFor(options)));
    auto engine = createGameEngine(options);
    startSession(*engine, options, content);
    HeadlessFrames frames(*engine);
    return playScript(*engine, options, content, frames);
}

int playScript(Engine& engine, const ProgramOptions& options, const std::shared_ptr<const GameContent>& content,
               ScriptFrames& host) {
    namespace fs = std::filesystem;
    // Passing an error code keeps the file checks from throwing, so a bad path becomes a message
    // and status 2.
    std::error_code ec;
    if (fs::is_directory(options.script, ec)) {
        std::cerr << "heavyhaul: --script: " << options.script << " is a folder, not a script file\n";
        return 2;
    }
    // The folder check comes first because some systems let a folder open as a stream, which would
    // then fail less clearly. Binary mode keeps the bytes as they are.
    std::ifstream in(options.script, std::ios::binary);
    const auto size = fs::file_size(options.script, ec);
    if (!in || ec) {
        std::cerr << "heavyhaul: --script: cannot read " << options.script << "\n";
        return 2;
    }
    if (size > kMaxScriptBytes) {
        std::cerr << "heavyhaul: --script: " << options.script << " is larger than " << (kMaxScriptBytes >> 20) << " MB\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    const ParsedScript script = parseScript(text.str(), options.maxSeconds);

    UiSystem& ui = engine.system<UiSystem>();
    // Empty means nothing has failed. Otherwise it holds file, line, step and reason, such as
    // "run.txt:4: click Play: no pressable control is called or labelled so".
    std::string failure;
    const auto failAt = [&](int line, const std::string& stepText, const std::string& why) {
        failure = fmt::format("{}:{}: {}: {}", options.script, line, stepText, why);
    };
    // A script with a parse problem plays nothing: the loop below leaves before its first step and
    // the summary reports 0 steps. A good one gets 30 frames first, so the opening scene can
    // settle.
    if (script.problem) failAt(script.problem->line, script.problem->text, script.problem->why);
    else runFrames(host, 30);

    int steps = 0;
    for (const ScriptStep& step : script.steps) {
        if (!failure.empty()) break;
        // Counted before the step is played, so a failing step is included.
        ++steps;
        const auto fail = [&](const std::string& why) { failAt(step.line, step.text, why); };
        switch (step.verb) {
        case ScriptStep::Verb::Click: {
            // As a tester would: wait a moment for the control to appear (a screen fading in).
            bool tapped = ui.tap(step.target);
            // The first tap was made without waiting. After it come at most 180 rounds of one
            // frame and one more tap, and a success ends them at once.
            for (int i = 0; i < kClickPatienceFrames && !tapped; ++i) {
                runFrames(host, 1);
                tapped = ui.tap(step.target);
            }
            if (!tapped) fail("no pressable control is called or labelled so");
            else runFrames(host, 2);
            break;
        }
        case ScriptStep::Verb::Key:
        case ScriptStep::Verb::Hold:
            // As a player would: down for a frame (or for the seconds given), then up.
            engine.input().setKey(step.target, true);
            if (step.verb == ScriptStep::Verb::Hold) host.run(kNoGameLimit, step.seconds);
            else runFrames(host, 1);
            engine.input().setKey(step.target, false);
            runFrames(host, 2);
            break;
        case ScriptStep::Verb::Back:
            engine.input().pressOnce("Escape");
            runFrames(host, 2);
            break;
        case ScriptStep::Verb::Wait:
            host.run(kNoGameLimit, step.seconds); // real seconds, as a tester waits
            break;
        case ScriptStep::Verb::Autoplay: {
            BotDriver& bot = addLevelBot(engine, content);
            // Stands for "not ended": the stop test below sets it only to a cleared or failed
            // level, so a run that times out keeps this value.
            GameState ended = GameState::isLoading;
            // The bot gets 900 game seconds and at most 2700 real ones, whichever runs out first.
            host.run(kAutoplayLimit, kAutoplayLimit * 3.0, [&] {
                GameControllerScript* gc = engine.findObjectOfType<GameControllerScript>();
                if (gc && (gc->currentState == GameState::isLevelClear || gc->currentState == GameState::isGameOver)) {
                    ended = gc->currentState;
                    return true;
                }
                return false;
            }, true);
            // Removed however the level ended, so the steps that follow don't share the controls
            // with the bot.
            engine.destroy(bot.sceneObject());
            runFrames(host, 1);
            if (ended != GameState::isLevelClear)
                fail(ended == GameState::isGameOver ? "the bot failed the level" : "the bot did not finish a level in time");
            break;
        }
        case ScriptStep::Verb::ExpectScene: {
            Scene* active = engine.scenes().activeScene();
            // With no active scene, -1 is reported, which matches no build index.
            const int shown = active ? active->buildIndex() : -1;
            if (shown != step.scene) fail(fmt::format("the scene shown is {}", shown));
            break;
        }
        case ScriptStep::Verb::ExpectText: {
            Text* t = findText(engine, step.target);
            if (!t) fail("no text there");
            else if (t->text != step.value) fail(fmt::format("it shows '{}'", t->text));
            break;
        }
        case ScriptStep::Verb::ExpectShown:
        case ScriptStep::Verb::ExpectHidden: {
            const bool wantShown = step.verb == ScriptStep::Verb::ExpectShown;
            // Three outcomes matter: shown, present but hidden, and absent. Absence fails only
            // expect-shown.
            const std::optional<bool> shown = shownNow(engine, ui, step.target);
            // What is gone is not shown: an ad that has closed passes expect-hidden.
            if (!shown && wantShown) fail("nothing is there");
            else if (shown && *shown != wantShown) fail(*shown ? "it is shown" : "it is not shown");
            break;
        }
        case ScriptStep::Verb::ExpectPref: {
            const std::string stored = storedValue(step.target);
            if (stored != step.value) fail(fmt::format("the save holds {}", stored));
            break;
        }
        }
        // Checked after each step, but a failure of the step itself is kept, since it is the more
        // useful message.
        if (failure.empty() && host.closed()) fail("the window was closed");
        // A game that asks to quit ends the script without failing it. The steps after it aren't
        // played, and "steps" shows how far it got.
        if (engine.quitRequested()) break;
    }
    Scene* active = engine.scenes().activeScene();
    // Printed for passed and failed scripts alike. Game time is rounded to hundredths, so 12.3456
    // becomes 12.35.
    nlohmann::json summary{{"script", options.script},
                           {"steps", steps},
                           {"result", failure.empty() ? "passed" : "failed"},
                           {"scene", active ? active->buildIndex() : -1},
                           {"game_seconds", std::round(engine.time().time() * 100.0) / 100.0},
                           {"cash", PrefsManager::GetCash()}};
    if (!failure.empty()) {
        std::cerr << "heavyhaul: script failed at " << failure << "\n";
        summary["failed_step"] = failure;
    }
    std::cout << writeJson(summary) << std::endl;
    return failure.empty() ? 0 : 1;
}

} // namespace hh
