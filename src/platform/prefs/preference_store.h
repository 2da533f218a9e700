// The device key-value store of ints, floats and strings, kept in SQLite.
//
// Reads come from memory and see every write at once. Each write is also applied to the database inside
// the frame's transaction, which is committed at the end of the frame (one transaction for a frame that
// wrote anything, none otherwise). A file that is not a valid database is moved aside and the store
// starts empty; a store that cannot be written keeps working in memory and its writes report false.
#pragma once

#include "platform/core/engine.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace hh {

class PreferenceStore : public EngineSystem {
public:
    enum class Type { Int = 0, Float = 1, String = 2 };
    struct Value {
        Type type = Type::Int;
        std::int32_t i = 0;
        float f = 0.0f;
        std::string s;
    };

    explicit PreferenceStore(Log& log);
    ~PreferenceStore() override;

    /// Opens (or creates) the store file. Returns false when the game has to run without saving.
    bool open(const std::filesystem::path& file);
    /// A store that lives in memory only (tests, benchmarks).
    void openInMemory();
    void close();

    bool hasKey(const std::string& key) const { return m_values.count(key) > 0; }
    /// A missing key, or one holding another type, reads as the default.
    std::int32_t getInt(const std::string& key, std::int32_t defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    std::optional<Value> get(const std::string& key) const;

    /// Each returns false when the value could only be kept in memory.
    bool setInt(const std::string& key, std::int32_t value);
    bool setFloat(const std::string& key, float value);
    bool setString(const std::string& key, const std::string& value);
    bool deleteKey(const std::string& key);

    /// Commits the writes of this frame; the engine calls it at the end of every frame.
    void commit();
    void endOfFrame() override { commit(); }

    /// Every key in name order.
    std::vector<std::pair<std::string, Value>> all() const;
    /// The store keeps its writes on disk (false when it fell back to memory).
    bool writable() const { return m_db != nullptr && !m_failed; }
    const std::filesystem::path& file() const { return m_file; }
    int commitsMade() const { return m_commits; }

    static std::string typeName(Type t);

private:
    bool set(const std::string& key, Value v);
    bool persist(const std::string& key, const Value& v);
    bool loadAll();
    bool configure();
    void fail(const std::string& what);
    void finalizeStatements();

    Log& m_log;
    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    bool m_inTransaction = false;
    bool m_failed = false;
    bool m_failureLogged = false;
    int m_commits = 0;
    std::unordered_map<std::string, Value> m_values;
};

/// The folder for save data: $XDG_DATA_HOME/heavyhaul, else ~/.local/share/heavyhaul.
std::filesystem::path defaultDataDir();

} // namespace hh
