#include "program/prefs_command.h"

#include "platform/prefs/preference_store.h"
#include "platform/core/json_io.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <iostream>

namespace hh {

namespace {
nlohmann::json jsonValue(const PreferenceStore::Value& v) {
    switch (v.type) {
    case PreferenceStore::Type::Int: return v.i;
    // Print floats by their shortest decimal form (1.5, 0.1), not the widened double.
    case PreferenceStore::Type::Float: return std::stod(fmt::format("{}", v.f));
    case PreferenceStore::Type::String: return v.s;
    }
    return nullptr;
}
} // namespace

int runPrefsCommand(const PrefsCommand& cmd, const std::filesystem::path& dataDir) {
    Engine engine;
    engine.log().setConsoleLevel(LogLevel::Warning);
    auto& store = engine.addSystem<PreferenceStore>(engine.log());
    const auto file = dataDir / "prefs.db";
    const bool onDisk = store.open(file);
    switch (cmd.action) {
    case PrefsCommand::Action::List: {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, value] : store.all()) {
            out[key] = {{"type", PreferenceStore::typeName(value.type)}, {"value", jsonValue(value)}};
        }
        std::cout << writeJson(out) << "\n";
        return 0;
    }
    case PrefsCommand::Action::Get: {
        auto v = store.get(cmd.key);
        if (!v) {
            std::cerr << "heavyhaul: no key '" << cmd.key << "' in " << file.string() << "\n";
            return 1;
        }
        const nlohmann::json j = jsonValue(*v);
        std::cout << (j.is_string() ? j.get<std::string>() : writeJson(j)) << "\n";
        return 0;
    }
    case PrefsCommand::Action::Set: {
        if (!onDisk) {
            std::cerr << "heavyhaul: cannot write " << file.string() << "\n";
            return 1;
        }
        bool ok = false;
        if (cmd.intValue) ok = store.setInt(cmd.key, *cmd.intValue);
        else if (cmd.floatValue) ok = store.setFloat(cmd.key, *cmd.floatValue);
        else if (cmd.stringValue) ok = store.setString(cmd.key, *cmd.stringValue);
        store.commit();
        if (!ok || !store.writable()) {
            std::cerr << "heavyhaul: could not store '" << cmd.key << "' in " << file.string() << "\n";
            return 1;
        }
        return 0;
    }
    }
    return 0;
}

} // namespace hh
