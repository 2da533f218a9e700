// Fuzzes the preference store's load: the bytes become prefs.db in a scratch folder, which is inspected as
// `heavyhaul prefs list` does (never changing it), then opened as the game opens it (moving a damaged file
// aside), listed, written and committed. Any crash, hang or sanitizer report is a fault.
#include "platform/core/log.h"
#include "platform/prefs/preference_store.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

const fs::path& scratchDir() {
    static const fs::path dir = [] {
        std::string templ = (fs::temp_directory_path() / "heavyhaul-fuzz-prefs-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        return fs::path(templ);
    }();
    return dir;
}

size_t touchAll(const hh::PreferenceStore& store) {
    size_t n = 0;
    for (const auto& [key, value] : store.all()) n += key.size() + value.s.size() + static_cast<size_t>(value.i != 0);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hh::Log log;
    static const bool quiet = [] {
        log.setConsoleLevel(hh::LogLevel::Error);
        return true;
    }();
    (void)quiet;

    const fs::path& dir = scratchDir();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    const fs::path file = dir / "prefs.db";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    hh::PreferenceStore store(log);
    store.open(file, {.readOnly = true, .repairDamage = false});
    size_t seen = touchAll(store);
    store.open(file);
    seen += touchAll(store);
    store.setInt("Cash", static_cast<std::int32_t>(seen));
    store.setString("InfiniteDriveLocation", "Snow");
    store.commit();
    store.close();
    return 0;
}
