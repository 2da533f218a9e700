/*
 * Assembles an engine that is ready to load a scene, turning option strings into paths and enum
 * values on the way. createGameEngine loads the content, creates the engine and the data folder,
 * opens the preferences and then the log, and after that adds the other systems and the ads. The
 * order matters: the log's open mode depends on the preferences, and the device settings need the
 * Device that addGameSystems registers.
 */
#include "program/game_setup.h"

#include "platform/ads/ads_sdk.h"
#include "platform/analytics/local_analytics.h"
#include "platform/audio/audio_system.h"
#include "platform/cameras/camera_system.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/preference_store.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/ui_system.h"
#include "scenes/content.h"
#include "scenes/game_scenes.h"

namespace hh {

std::filesystem::path dataDirFor(const ProgramOptions& options) {
    return options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir);
}

std::filesystem::path contentDirFor(const ProgramOptions& options) {
    return options.contentDir.empty() ? defaultContentDir() : std::filesystem::path(options.contentDir);
}

namespace {
// The word "warning" has no branch of its own: it and unknown words end at the last return.
LogLevel parseLevel(const std::string& s) {
    if (s == "debug") return LogLevel::Debug;
    if (s == "info") return LogLevel::Info;
    if (s == "error") return LogLevel::Error;
    return LogLevel::Warning;
}
} // namespace

void addGameSystems(Engine& engine, const std::filesystem::path& dataDir, const std::filesystem::path& contentDir,
                    bool withSound) {
    engine.addSystem<Device>(engine.log());
    engine.addSystem<LocalAnalytics>(engine.log(), dataDir, contentDir / "remote-config.json");
    engine.addSystem<PhysicsWorld>(engine);
    engine.addSystem<TweenSystem>(engine);
    engine.addSystem<CameraSystem>(engine);
    engine.addSystem<UiSystem>(engine);
    // An AudioSystem is registered in both cases; without sound it is built with no device.
    if (withSound) engine.addSystem<AudioSystem>(engine, AudioSystem::openDevice(engine.log()));
    else engine.addSystem<AudioSystem>(engine);
}

MobileAds& addAdsSdk(Engine& engine, const std::string& fill) {
    // A string other than "no-fill" and "slow" counts as Fill.
    const AdFill f = fill == "no-fill" ? AdFill::NoFill : fill == "slow" ? AdFill::Slow : AdFill::Fill;
    return engine.addSystem<MobileAds>(engine, f);
}

std::unique_ptr<Engine> createGameEngine(const ProgramOptions& options, bool withSound, SaveStore save) {
    // Content first: a broken file stops the program before anything is opened or written.
    GameContent content = loadContent(contentDirFor(options));

    auto engine = std::make_unique<Engine>(options.seed);
    engine->log().setConsoleLevel(parseLevel(options.logLevel));
    const auto dir = dataDirFor(options);
    std::error_code ec;
    // The folder has to exist before prefs.db and the log are opened in it. With the error_code
    // overload a failure here does not throw.
    std::filesystem::create_directories(dir, ec);

    auto& prefs = engine->addSystem<PreferenceStore>(engine->log());
    if (save == SaveStore::Memory) prefs.openInMemory();
    else prefs.open(dir / "prefs.db");
    // The log opens after the save, so that a second copy of the game adds to the log of the copy that
    // owns the folder instead of wiping it; the lines written while the save opened go in first.
    engine->log().openFile((dir / "heavyhaul.log").string(), !prefs.folderHeldByAnotherCopy());
    addGameSystems(*engine, dir, contentDirFor(options), withSound);
    if (options.memoryMb) engine->system<Device>().overrideSystemMemorySize(*options.memoryMb);
    engine->system<Device>().setReachable(!options.offline);
    addAdsSdk(*engine, options.ads);

    // The content is moved from here, so nothing after this line may read it.
    registerGameScenes(*engine, std::move(content));
    return engine;
}

} // namespace hh
