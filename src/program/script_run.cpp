#include "program/script_run.h"

#include "autoplay/bot_driver.h"
#include "gameplay/game_controller_script.h"
#include "platform/app/headless_host.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "program/game_setup.h"
#include "program/play_session.h"
#include "progress/prefs_manager.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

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

/// Runs whole frames of real time: a paused game (time scale 0) still draws and takes taps.
void runFrames(ScriptFrames& frames, int count) { frames.run(kNoGameLimit, count * double(HeadlessHost::kFrameSeconds)); }

class HeadlessFrames : public ScriptFrames {
public:
    explicit HeadlessFrames(Engine& engine) : m_host(engine) {}
    void run(double gameSeconds, double realSeconds, const std::function<bool()>& stop) override {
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

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

/// The rest of a line after its first word, trimmed.
std::string argumentOf(const std::string& line, const std::string& word) { return trim(line.substr(word.size())); }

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
    for (const UiWidgetInfo& w : ui.widgets())
        if (w.path() == path) return w.shown;
    for (Scene* s : engine.scenes().allScenes())
        if (SceneObject* o = s->find(path)) return o->activeInHierarchy();
    return std::nullopt;
}

/// A folder of its own for one run, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0;; ++attempt) {
            m_path = base / fmt::format("heavyhaul-ui-tree-{}-{}", ::getpid(), attempt);
            std::error_code ec;
            if (std::filesystem::create_directory(m_path, ec) || attempt > 100) break;
        }
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
} // namespace

int printUiTree(const ProgramOptions& options) {
    // Listing the interface is not playing: unless a save folder is named, the menu's first-run grant
    // and every other write go to a store in memory, and the log and analytics to a scratch folder, so
    // the player's save data stay exactly as they were.
    std::optional<ScratchFolder> scratch;
    ProgramOptions run = options;
    if (options.dataDir.empty()) run.dataDir = scratch.emplace().path().string();
    auto engine = createGameEngine(run, false, options.dataDir.empty() ? SaveStore::Memory : SaveStore::DataFolder);
    if (!engine->scenes().hasScene(options.scene)) {
        std::cerr << "heavyhaul: --scene: no scene has build index " << options.scene << "\n";
        return 2;
    }
    engine->scenes().loadScene(options.scene);
    HeadlessHost(*engine).run(kNoGameLimit, 1.0); // one second, so start-up screens have come and gone
    std::cout << widgetTree(engine->system<UiSystem>()).dump() << std::endl;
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
    std::ifstream in(options.script);
    if (!in) {
        std::cerr << "heavyhaul: --script: cannot read " << options.script << "\n";
        return 2;
    }
    UiSystem& ui = engine.system<UiSystem>();
    runFrames(host, 30);

    int lineNo = 0, steps = 0;
    std::string failure;
    for (std::string raw; std::getline(in, raw);) {
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        ++steps;
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        const auto fail = [&](const std::string& why) {
            failure = fmt::format("{}:{}: {}: {}", options.script, lineNo, line, why);
        };
        if (verb == "click") {
            // As a tester would: wait a moment for the control to appear (a screen fading in).
            const std::string target = argumentOf(line, verb);
            bool tapped = ui.tap(target);
            for (int i = 0; i < kClickPatienceFrames && !tapped; ++i) {
                runFrames(host, 1);
                tapped = ui.tap(target);
            }
            if (!tapped) fail("no pressable control is called or labelled so");
            else runFrames(host, 2);
        } else if (verb == "back") {
            engine.input().pressOnce("Escape");
            runFrames(host, 2);
        } else if (verb == "wait") {
            double seconds = 0.0;
            if (!(words >> seconds) || seconds < 0.0) fail("wait needs a number of seconds");
            else host.run(kNoGameLimit, seconds); // real seconds, as a tester waits
        } else if (verb == "autoplay") {
            auto& bot = engine.scenes().persistentScene().createObject("BotDriver").addComponent<BotDriver>();
            bot.content = content;
            bot.roads = std::make_shared<RoadGraph>(content->world);
            GameState ended = GameState::isLoading;
            host.run(kAutoplayLimit, kAutoplayLimit * 3.0, [&] {
                GameControllerScript* gc = engine.findObjectOfType<GameControllerScript>();
                if (gc && (gc->currentState == GameState::isLevelClear || gc->currentState == GameState::isGameOver)) {
                    ended = gc->currentState;
                    return true;
                }
                return false;
            });
            engine.destroy(bot.sceneObject());
            runFrames(host, 1);
            if (ended != GameState::isLevelClear)
                fail(ended == GameState::isGameOver ? "the bot failed the level" : "the bot did not finish a level in time");
        } else if (verb == "expect-scene") {
            int index = -1;
            words >> index;
            Scene* active = engine.scenes().activeScene();
            const int shown = active ? active->buildIndex() : -1;
            if (shown != index) fail(fmt::format("the scene shown is {}", shown));
        } else if (verb == "expect-text") {
            std::string path;
            words >> path;
            const std::string wanted = trim(line.substr(line.find(path) + path.size()));
            Text* t = findText(engine, path);
            if (!t) fail("no text there");
            else if (t->text != wanted) fail(fmt::format("it shows '{}'", t->text));
        } else if (verb == "expect-shown" || verb == "expect-hidden") {
            const std::string path = argumentOf(line, verb);
            const std::optional<bool> shown = shownNow(engine, ui, path);
            // What is gone is not shown: an ad that has closed passes expect-hidden.
            if (!shown && verb == "expect-shown") fail("nothing is there");
            else if (shown && *shown != (verb == "expect-shown")) fail(*shown ? "it is shown" : "it is not shown");
        } else if (verb == "expect-pref") {
            std::string key, wanted;
            words >> key >> wanted;
            const std::string stored = storedValue(key);
            if (stored != wanted) fail(fmt::format("the save holds {}", stored));
        } else {
            fail("unknown step (click, back, wait, autoplay, expect-scene, expect-text, expect-shown, expect-hidden, "
                 "expect-pref)");
        }
        if (failure.empty() && host.closed()) fail("the window was closed");
        if (!failure.empty()) break;
        if (engine.quitRequested()) break;
    }
    Scene* active = engine.scenes().activeScene();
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
    std::cout << summary.dump() << std::endl;
    return failure.empty() ? 0 : 1;
}

} // namespace hh
