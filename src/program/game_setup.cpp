#include "program/game_setup.h"

#include "platform/core/engine.h"
#include "platform/prefs/preference_store.h"
#include "scenes/content.h"
#include "scenes/game_scenes.h"

namespace hh {

std::filesystem::path dataDirFor(const ProgramOptions& options) {
    return options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir);
}

namespace {
LogLevel parseLevel(const std::string& s) {
    if (s == "debug") return LogLevel::Debug;
    if (s == "info") return LogLevel::Info;
    if (s == "error") return LogLevel::Error;
    return LogLevel::Warning;
}
} // namespace

std::unique_ptr<Engine> createGameEngine(const ProgramOptions& options) {
    auto engine = std::make_unique<Engine>(options.seed);
    engine->log().setConsoleLevel(parseLevel(options.logLevel));
    const auto dir = dataDirFor(options);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    engine->log().openFile((dir / "heavyhaul.log").string());

    auto& prefs = engine->addSystem<PreferenceStore>(engine->log());
    prefs.open(dir / "prefs.db");

    // Content is checked before any scene is built; a broken file stops the program here.
    registerGameScenes(*engine, loadContent(options.contentDir.empty() ? defaultContentDir() : std::filesystem::path(options.contentDir)));
    return engine;
}

} // namespace hh
