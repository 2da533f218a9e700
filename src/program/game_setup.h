// Builds the engine the game runs on: its systems, the save data store and the game's scenes.
#pragma once

#include "program/options.h"

#include <filesystem>
#include <memory>
#include <string>

namespace hh {

class Engine;
class MobileAds;

/// The save data folder the options point at.
std::filesystem::path dataDirFor(const ProgramOptions& options);
/// The content folder the options point at.
std::filesystem::path contentDirFor(const ProgramOptions& options);
/// Where a run keeps what it saves: the save data folder, or a store in memory that is gone at exit
/// (the log and analytics then go to the folder the options name, which the caller picks).
enum class SaveStore { DataFolder, Memory };

/// With `withSound` the audio device is opened (the window); otherwise the game runs silent.
std::unique_ptr<Engine> createGameEngine(const ProgramOptions& options, bool withSound = false,
                                         SaveStore save = SaveStore::DataFolder);
/// Adds every engine system the game uses but the preference store (which the caller opens): analytics
/// kept in `dataDir`, physics, tweens, cameras, interface and silent audio.
void addGameSystems(Engine& engine, const std::filesystem::path& dataDir, const std::filesystem::path& contentDir,
                    bool withSound = false);
/// The house-ads SDK, its loads ending as `fill` says ("fill", "no-fill" or "slow"). A game without it
/// shows no ads at all.
MobileAds& addAdsSdk(Engine& engine, const std::string& fill = "fill");

} // namespace hh
