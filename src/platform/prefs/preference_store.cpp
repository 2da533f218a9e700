#include "platform/prefs/preference_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace hh {

namespace fs = std::filesystem;

PreferenceStore::PreferenceStore(Log& log) : m_log(log) {}

PreferenceStore::~PreferenceStore() { close(); }

std::string PreferenceStore::typeName(Type t) {
    switch (t) {
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "string";
    }
    return "int";
}

fs::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "heavyhaul";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "heavyhaul";
    return fs::current_path() / "heavyhaul-data";
}

void PreferenceStore::finalizeStatements() {
    if (m_upsert) sqlite3_finalize(m_upsert);
    if (m_delete) sqlite3_finalize(m_delete);
    m_upsert = nullptr;
    m_delete = nullptr;
}

void PreferenceStore::close() {
    if (!m_db) return;
    commit();
    finalizeStatements();
    sqlite3_close(m_db);
    m_db = nullptr;
}

void PreferenceStore::openInMemory() {
    close();
    m_values.clear();
    m_failed = false;
    m_file.clear();
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK || !configure()) {
        fail("cannot create an in-memory store");
    }
}

bool PreferenceStore::configure() {
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";
    if (sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (sqlite3_prepare_v2(m_db,
                           "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, &m_upsert, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_prepare_v2(m_db, "DELETE FROM prefs WHERE key = ?1", -1, &m_delete, nullptr) != SQLITE_OK)
        return false;
    return true;
}

bool PreferenceStore::loadAll() {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT key, type, value FROM prefs", -1, &q, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        if (!k) continue;
        Value v;
        const int type = sqlite3_column_int(q, 1);
        switch (type) {
        case 0:
            v.type = Type::Int;
            v.i = static_cast<std::int32_t>(sqlite3_column_int64(q, 2));
            break;
        case 1:
            v.type = Type::Float;
            v.f = static_cast<float>(sqlite3_column_double(q, 2));
            break;
        case 2: {
            v.type = Type::String;
            const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
            v.s = s ? s : "";
            break;
        }
        default:
            m_log.warnf("Preference store {}: key '{}' has an unknown type {}; it is ignored", m_file.string(), k, type);
            continue;
        }
        m_values[k] = std::move(v);
    }
    sqlite3_finalize(q);
    return rc == SQLITE_DONE;
}

bool PreferenceStore::open(const fs::path& file) {
    close();
    m_values.clear();
    m_failed = false;
    m_failureLogged = false;
    m_file = file;

    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            const std::string err = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            if (m_db) sqlite3_close(m_db);
            m_db = nullptr;
            fail("cannot open " + file.string() + ": " + err);
            return false;
        }
        sqlite3_busy_timeout(m_db, 2000);
        if (configure() && loadAll()) break;

        const int code = sqlite3_errcode(m_db) & 0xff;
        const std::string err = sqlite3_errmsg(m_db);
        finalizeStatements();
        sqlite3_close(m_db);
        m_db = nullptr;
        m_values.clear();
        if ((code == SQLITE_NOTADB || code == SQLITE_CORRUPT) && attempt == 0) {
            // Keep the broken file for inspection and start over with an empty store.
            const std::time_t now = std::time(nullptr);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
            fs::path aside = file;
            aside += std::string(".corrupt-") + stamp;
            for (int n = 1; fs::exists(aside); ++n) {
                aside = file;
                aside += std::string(".corrupt-") + stamp + "-" + std::to_string(n);
            }
            fs::rename(file, aside, ec);
            fs::remove(fs::path(file.string() + "-wal"), ec);
            fs::remove(fs::path(file.string() + "-shm"), ec);
            m_log.errorf("Preference store {} is not a valid database ({}); moved it to {} and started with an empty store",
                         file.string(), err, aside.string());
            continue;
        }
        fail("cannot read " + file.string() + ": " + err);
        return false;
    }
    if (!m_db) return false;

    // Find out now whether writes can reach the disk, so the first write can report it.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string err = sqlite3_errmsg(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        fail("cannot write " + file.string() + ": " + err);
        return false;
    }
    return true;
}

void PreferenceStore::fail(const std::string& what) {
    m_failed = true;
    if (!m_failureLogged) {
        m_failureLogged = true;
        m_log.errorf("Preference store: {}; progress is kept in memory only until the game ends", what);
    }
}

std::int32_t PreferenceStore::getInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = m_values.find(key);
    return it != m_values.end() && it->second.type == Type::Int ? it->second.i : defaultValue;
}

float PreferenceStore::getFloat(const std::string& key, float defaultValue) const {
    auto it = m_values.find(key);
    return it != m_values.end() && it->second.type == Type::Float ? it->second.f : defaultValue;
}

std::string PreferenceStore::getString(const std::string& key, const std::string& defaultValue) const {
    auto it = m_values.find(key);
    return it != m_values.end() && it->second.type == Type::String ? it->second.s : defaultValue;
}

std::optional<PreferenceStore::Value> PreferenceStore::get(const std::string& key) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

bool PreferenceStore::setInt(const std::string& key, std::int32_t value) {
    Value v;
    v.type = Type::Int;
    v.i = value;
    return set(key, std::move(v));
}

bool PreferenceStore::setFloat(const std::string& key, float value) {
    Value v;
    v.type = Type::Float;
    v.f = value;
    return set(key, std::move(v));
}

bool PreferenceStore::setString(const std::string& key, const std::string& value) {
    Value v;
    v.type = Type::String;
    v.s = value;
    return set(key, std::move(v));
}

bool PreferenceStore::set(const std::string& key, Value v) {
    const bool stored = persist(key, v);
    m_values[key] = std::move(v);
    return stored;
}

bool PreferenceStore::persist(const std::string& key, const Value& v) {
    if (!m_db || m_failed) return false;
    if (!m_inTransaction) {
        if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail(std::string("cannot begin a write: ") + sqlite3_errmsg(m_db));
            return false;
        }
        m_inTransaction = true;
    }
    sqlite3_reset(m_upsert);
    sqlite3_bind_text(m_upsert, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(m_upsert, 2, static_cast<int>(v.type));
    switch (v.type) {
    case Type::Int: sqlite3_bind_int64(m_upsert, 3, v.i); break;
    case Type::Float: sqlite3_bind_double(m_upsert, 3, static_cast<double>(v.f)); break;
    case Type::String:
        sqlite3_bind_text(m_upsert, 3, v.s.c_str(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
        break;
    }
    if (sqlite3_step(m_upsert) != SQLITE_DONE) {
        const std::string err = sqlite3_errmsg(m_db);
        sqlite3_reset(m_upsert);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_inTransaction = false;
        fail("cannot store '" + key + "': " + err);
        return false;
    }
    return true;
}

bool PreferenceStore::deleteKey(const std::string& key) {
    if (m_values.erase(key) == 0) return false;
    if (!m_db || m_failed) return false;
    if (!m_inTransaction) {
        if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        m_inTransaction = true;
    }
    sqlite3_reset(m_delete);
    sqlite3_bind_text(m_delete, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(m_delete) == SQLITE_DONE;
}

void PreferenceStore::commit() {
    if (!m_inTransaction) return;
    m_inTransaction = false;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const std::string err = sqlite3_errmsg(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        fail("cannot commit the frame's writes: " + err);
        return;
    }
    ++m_commits;
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::all() const {
    std::map<std::string, Value> sorted(m_values.begin(), m_values.end());
    return {sorted.begin(), sorted.end()};
}

} // namespace hh
