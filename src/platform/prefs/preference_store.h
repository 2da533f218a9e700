// The device key-value store of ints, floats and strings, kept in SQLite.
//
// Reads come from memory and see every write at once. The writes of a frame are written to the database
// in one transaction at the end of the frame. When another program holds the database's write lock, the
// writes wait in order (without blocking the frame) and land at the end of the first frame that finds the
// lock free. One process owns a data folder at a time (a lock on "prefs.db.lock" beside the file); another
// copy of the game, or a folder or file that cannot be written, gets the saved progress read-only: play
// goes on in memory and the log says once that progress will not be saved. A damaged file (not a
// database, a wrong table, a broken index) is moved aside and a fresh store keeps what could still be read.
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
    struct OpenOptions {
        /// Only read the saved values; never create, lock, repair or write anything (inspecting a save).
        bool readOnly = false;
        /// Move a damaged file aside and start a fresh store with what could be read. When false, a damaged
        /// file is left untouched, `damage()` says what is wrong and the store holds nothing.
        bool repairDamage = true;
    };

    explicit PreferenceStore(Log& log);
    ~PreferenceStore() override;

    /// Opens (or creates) the store file. Returns false when the game has to run without saving.
    bool open(const std::filesystem::path& file, OpenOptions options);
    bool open(const std::filesystem::path& file) { return open(file, OpenOptions{}); }
    /// A store that lives in memory only (tests, benchmarks).
    void openInMemory();
    void close();

    bool hasKey(const std::string& key) const { return m_values.count(key) > 0; }
    /// A missing key, or one holding another type, reads as the default.
    std::int32_t getInt(const std::string& key, std::int32_t defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    std::optional<Value> get(const std::string& key) const;

    /// Each returns false when the value could only be kept in memory. A float that is not finite is refused.
    bool setInt(const std::string& key, std::int32_t value);
    bool setFloat(const std::string& key, float value);
    bool setString(const std::string& key, const std::string& value);
    bool deleteKey(const std::string& key);

    /// Writes the writes of this frame (and any that waited for a lock); the engine calls it every frame.
    void commit();
    void endOfFrame() override { commit(); }

    /// Every key in name order.
    std::vector<std::pair<std::string, Value>> all() const;
    /// The store keeps its writes on disk (false when it runs read-only or fell back to memory).
    bool writable() const { return m_db != nullptr && !m_failed; }
    /// Why progress is not saved ("another copy of the game is using ..."); empty while it is.
    const std::string& notSavedReason() const { return m_notSavedReason; }
    /// Another copy of the game owns the data folder (this one only reads it).
    bool folderHeldByAnotherCopy() const { return m_heldByOther; }
    /// What is wrong with the file, when it was found damaged and not repaired; empty otherwise.
    const std::string& damage() const { return m_damage; }
    /// Where a damaged file was moved by the last open; empty when none was.
    const std::filesystem::path& movedAside() const { return m_movedAside; }
    const std::filesystem::path& file() const { return m_file; }
    int commitsMade() const { return m_commits; }
    /// Writes made but not yet on disk (they wait for the database's lock).
    size_t pendingWrites() const { return m_pendingOrder.size(); }

    static std::string typeName(Type t);

private:
    enum class Owner { Owned, HeldByOther, CannotLock };
    struct Reading {
        std::string problem; // why the file is damaged; empty when it is sound
        int code = 0;        // the SQLite result that stopped the reading, 0 when it completed
        bool tableFound = false;
        /// The content cannot serve as a store (as opposed to a lock or a permission that may come right).
        bool damaged() const;
    };

    bool set(const std::string& key, Value v);
    void queue(const std::string& key, std::optional<Value> v);
    Reading readValues(sqlite3* db);
    Reading examine(sqlite3* db);
    bool prepareStatements();
    bool flush();
    int writePending();
    void repair(const std::string& problem);
    void openReadOnly(const std::string& reason, bool reportDamage);
    Owner takeOwnership();
    void fail(const std::string& what);
    void finalizeStatements();
    void closeDatabase();

    Log& m_log;
    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    int m_lockFd = -1;
    bool m_heldByOther = false;
    bool m_failed = false;
    bool m_failureLogged = false;
    bool m_waitingForLock = false;
    bool m_diskFullLogged = false;
    bool m_repaired = false; // a damaged file is moved aside once per open
    int m_retryDelay = 0; // frames to wait before the next try after a full disk
    int m_commits = 0;
    std::string m_notSavedReason;
    std::string m_damage;
    std::filesystem::path m_movedAside;
    std::unordered_map<std::string, Value> m_values;
    // Writes not yet on disk, in the order of their keys' first write; nullopt deletes the key.
    std::vector<std::string> m_pendingOrder;
    std::unordered_map<std::string, std::optional<Value>> m_pending;
};

/// The folder for save data: $XDG_DATA_HOME/heavyhaul, else ~/.local/share/heavyhaul.
std::filesystem::path defaultDataDir();

} // namespace hh
