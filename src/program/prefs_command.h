// `heavyhaul prefs list | get KEY | set KEY --int V | --float V | --string V | repair`: inspect and repair a save.
// Inspecting never changes the save; a damaged save is reported and left as it is until `repair`.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace hh {

struct PrefsCommand {
    enum class Action { List, Get, Set, Repair } action = Action::List;
    std::string key;
    std::optional<int> intValue;
    std::optional<float> floatValue;
    std::optional<std::string> stringValue;
};

/// Runs the command on the store in `dataDir`; returns the process exit status.
int runPrefsCommand(const PrefsCommand& cmd, const std::filesystem::path& dataDir);

} // namespace hh
