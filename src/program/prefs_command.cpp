/*
 * Reads, writes or repairs the preference store of one data folder from the command line. Each
 * action opens the same prefs.db with its own options and checks the store's state before it
 * trusts or changes anything. Reading and setting stop at damage and leave the file alone, while
 * repair opens it with the store's default options. The engine here supplies the log and owns the
 * store; no scene is loaded.
 */
#include "program/prefs_command.h"

#include "platform/prefs/preference_store.h"
#include "platform/core/json_io.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <iostream>

namespace hh {

namespace {
// A float 0.1 is formatted as "0.1" and parsed back to the double 0.1; a direct widening would
// print 0.10000000149011612.
nlohmann::json jsonValue(const PreferenceStore::Value& v) {
    switch (v.type) {
    case PreferenceStore::Type::Int: return v.i;
    // Print floats by their shortest decimal form (1.5, 0.1), not the widened double.
    case PreferenceStore::Type::Float: return std::stod(fmt::format("{}", v.f));
    case PreferenceStore::Type::String: return v.s;
    }
    return nullptr;
}

// Returns the exit status as well, so a caller can report and leave in one statement.
int damaged(const PreferenceStore& store) {
    std::cerr << "heavyhaul: " << store.file().string() << " is damaged (" << store.damage()
              << "); it is left as it is: `heavyhaul prefs repair` moves it aside and keeps what can be read\n";
    return 1;
}
} // namespace

int runPrefsCommand(const PrefsCommand& cmd, const std::filesystem::path& dataDir) {
    Engine engine;
    engine.log().setConsoleLevel(LogLevel::Warning);
    auto& store = engine.addSystem<PreferenceStore>(engine.log());
    const auto file = dataDir / "prefs.db";
    switch (cmd.action) {
    case PrefsCommand::Action::List: {
        // Damage is known only after open, so it is checked before any value is read.
        store.open(file, {.readOnly = true, .repairDamage = false});
        if (!store.damage().empty()) return damaged(store);
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [key, value] : store.all()) {
            out[key] = {{"type", PreferenceStore::typeName(value.type)}, {"value", jsonValue(value)}};
        }
        std::cout << writeJson(out) << "\n";
        return 0;
    }
    case PrefsCommand::Action::Get: {
        store.open(file, {.readOnly = true, .repairDamage = false});
        if (!store.damage().empty()) return damaged(store);
        auto v = store.get(cmd.key);
        if (!v) {
            std::cerr << "heavyhaul: no key '" << cmd.key << "' in " << file.string() << "\n";
            return 1;
        }
        const nlohmann::json j = jsonValue(*v);
        // A string is printed bare, without JSON quotes, so a shell can use it directly; numbers
        // go through the JSON writer.
        std::cout << (j.is_string() ? j.get<std::string>() : writeJson(j)) << "\n";
        return 0;
    }
    case PrefsCommand::Action::Set: {
        const bool onDisk = store.open(file, {.readOnly = false, .repairDamage = false});
        if (!store.damage().empty()) return damaged(store);
        if (!onDisk) {
            std::cerr << "heavyhaul: cannot write " << file.string() << ": " << store.notSavedReason() << "\n";
            return 1;
        }
        // Stays false when no value was given, which then counts as a failed store.
        bool ok = false;
        if (cmd.intValue) ok = store.setInt(cmd.key, *cmd.intValue);
        else if (cmd.floatValue) ok = store.setFloat(cmd.key, *cmd.floatValue);
        else if (cmd.stringValue) ok = store.setString(cmd.key, *cmd.stringValue);
        // The setter's result alone doesn't prove the value was saved: the commit comes first,
        // then the store must still be writable with nothing pending.
        store.commit();
        if (!ok || !store.writable() || store.pendingWrites() > 0) {
            std::cerr << "heavyhaul: could not store '" << cmd.key << "' in " << file.string() << "\n";
            return 1;
        }
        return 0;
    }
    case PrefsCommand::Action::Repair: {
        const bool onDisk = store.open(file);
        // Checked before onDisk, so the player learns where the damaged file went even when the
        // fresh store could not be put on disk; the status is then 1.
        if (!store.movedAside().empty()) {
            std::cout << "moved the damaged " << file.string() << " to " << store.movedAside().string()
                      << "; the fresh store kept the " << store.all().size() << " values that could be read\n";
            return onDisk ? 0 : 1;
        }
        if (!onDisk) {
            std::cerr << "heavyhaul: cannot repair " << file.string() << ": " << store.notSavedReason() << "\n";
            return 1;
        }
        std::cout << file.string() << " is sound; nothing to repair\n";
        return 0;
    }
    }
    return 0;
}

} // namespace hh
