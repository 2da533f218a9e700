/*
 * Keeps preferences in a map in memory and carries changes to a SQLite table in batches. Getters
 * read m_values alone; set() and deleteKey() change it at once and queue the same change, which
 * commit() hands to flush() to write in one transaction. open() takes a lock file, reads and
 * examines the database, and ends up writable, holding values in memory alone, or reporting
 * damage. Locks and full disks leave the queue waiting, damage leads to repair(), and other errors
 * to fail(), after which changes live in memory until the store is opened again.
 */
#include "platform/prefs/preference_store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace hh {

namespace fs = std::filesystem;

namespace {

// Reading at start may wait for another program's commit in progress: nothing can be shown before the save
// is read. Frames never wait; the last writes at close may wait a little for a lock to go.
constexpr int kOpenWaitMs = 5000;
constexpr int kCloseWaitMs = 2000;
// After a full disk or an I/O error, frames between two tries (about a second).
constexpr int kRetryFrames = 60;

// The value column has no declared type, so SQLite keeps what is bound to it unchanged: the string
// "12" stays text and does not become a number.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
// ON CONFLICT(key) needs a primary key or unique index on key. Without one this fails to prepare,
// which examine() uses as a test of the table.
constexpr const char* kUpsert = "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

/// Results that mean the file's content cannot be used as a store, as opposed to a lock, a permission or a
/// device that may come right.
bool isDamage(int code) {
    // The low byte is the primary result code; extended codes add detail above it.
    // SQLITE_CORRUPT_INDEX, 779, is 3 * 256 + 11 and so counts as SQLITE_CORRUPT, 11.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    // A table of the wrong shape shows up as this general error when a statement on it is
    // prepared.
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
        return true;
    default:
        return false;
    }
}

// The text must be fetched before its byte count, since fetching may convert the value. Using the
// count keeps text with zero bytes inside whole; NULL becomes an empty string.
std::string columnText(sqlite3_stmt* q, int col) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q, col));
    return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(q, col))) : std::string();
}

/// A file URI for SQLite, every byte outside the plain path characters percent-encoded.
std::string fileUri(const fs::path& file) {
    // "/a b?.db" becomes "file:/a%20b%3F.db". Left as it is, the '?' would start the URI's
    // parameters and cut the path short. The bytes are unsigned so that the shift yields an index
    // from 0 to 15.
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xf];
        }
    }
    return uri;
}

// What one pass over the table gathers before readValues() logs the counts and merges the values
// into m_values.
struct Rows {
    std::unordered_map<std::string, PreferenceStore::Value> values;
    int adjusted = 0;     // numbers brought into their type's range
    int unreadable = 0;   // rows of an unknown type or a number that is not finite
    std::string firstUnreadable;
};

} // namespace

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

// A variable that is set but empty counts as unset. With no XDG_DATA_HOME and HOME=/home/u the
// result is /home/u/.local/share/heavyhaul; with neither, a folder under the working directory.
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

void PreferenceStore::closeDatabase() {
    // SQLite refuses to close a connection that still has prepared statements, so they go first.
    finalizeStatements();
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
}

// Makes a last attempt at the queued writes, then drops whatever is left of them. m_values stays,
// so callers that switch to another store clear it themselves.
void PreferenceStore::close() {
    if (m_db && !m_failed && !m_pendingOrder.empty()) {
        // No frame waits any more: give a lock held by another program a moment to go.
        sqlite3_busy_timeout(m_db, kCloseWaitMs);
        m_retryDelay = 0;
        flush();
        if (!m_failed && !m_pendingOrder.empty()) {
            m_log.errorf("Preference store {}: {} writes could not be saved: {}", m_file.string(), m_pendingOrder.size(),
                         m_db ? sqlite3_errmsg(m_db) : "closed");
        }
    }
    // The database is closed before the lock file is released, so another copy that gets the lock
    // finds this one finished with the database.
    closeDatabase();
    if (m_lockFd >= 0) ::close(m_lockFd);
    m_lockFd = -1;
    m_pendingOrder.clear();
    m_pending.clear();
}

// The empty m_file marks a store without a file: flush() then skips repair() and goes to fail().
// close() comes first because its last writes and messages still concern the previous file.
void PreferenceStore::openInMemory() {
    close();
    m_values.clear();
    m_failed = false;
    m_failureLogged = false;
    m_notSavedReason.clear();
    m_heldByOther = false;
    m_damage.clear();
    m_movedAside.clear();
    m_file.clear();
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK ||
        sqlite3_exec(m_db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK || !prepareStatements()) {
        fail("cannot create an in-memory store");
    }
}

// Leaves either both statements or neither, so a failed attempt is easy to spot and writePending()
// can prepare them later.
bool PreferenceStore::prepareStatements() {
    finalizeStatements();
    if (sqlite3_prepare_v2(m_db, kUpsert, -1, &m_upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, kDelete, -1, &m_delete, nullptr) != SQLITE_OK) {
        finalizeStatements();
        return false;
    }
    return true;
}

// The lock sits on a file beside the database, apart from SQLite's own locks, and lasts until
// close() or the end of the process. On CannotLock, errno still holds the reason from the last
// open, which open() puts in its message.
PreferenceStore::Owner PreferenceStore::takeOwnership() {
    fs::path lockPath = m_file;
    lockPath += ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // flock() works on a read-only descriptor too, so a lock file that this user may not write can
    // still be locked.
    if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Owner::CannotLock;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Closing the descriptor may change errno, so it is saved first.
        const int err = errno;
        ::close(fd);
        // A file system without locks leaves the folder unguarded rather than unsaved.
        return err == EWOULDBLOCK ? Owner::HeldByOther : Owner::Owned;
    }
    m_lockFd = fd;
    return Owner::Owned;
}

// Adds what it can read to m_values and tells how it went. A problem with code 0 means the table
// has the wrong shape; a nonzero code is SQLite's own error. No problem and tableFound false mean
// a new store.
PreferenceStore::Reading PreferenceStore::readValues(sqlite3* db) {
    Reading r;
    auto stop = [&](sqlite3_stmt* q) {
        // Code and message must be taken before finalizing. If the connection reports no error,
        // SQLITE_ERROR takes its place, so that damaged() counts the stop as damage.
        r.code = sqlite3_errcode(db);
        if (r.code == SQLITE_OK || r.code == SQLITE_ROW || r.code == SQLITE_DONE) r.code = SQLITE_ERROR;
        r.problem = sqlite3_errmsg(db);
        if (q) sqlite3_finalize(q);
        return r;
    };
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'", -1, &q, nullptr) != SQLITE_OK)
        return stop(q);
    std::string kind;
    int rc = sqlite3_step(q);
    if (rc == SQLITE_ROW) kind = columnText(q, 0);
    else if (rc != SQLITE_DONE) return stop(q);
    sqlite3_finalize(q);
    q = nullptr;
    if (kind.empty()) return r; // a new store
    r.tableFound = true;
    // Reading goes on after this, so the values of a view, for example, can still be carried into
    // a repaired store.
    if (kind != "table") r.problem = "'prefs' is a " + kind + ", not a table";

    // Taking all columns and finding them by name copes with another column order and with a
    // missing type column. The first match wins, whatever its letter case.
    if (sqlite3_prepare_v2(db, "SELECT * FROM prefs", -1, &q, nullptr) != SQLITE_OK) return stop(q);
    int keyCol = -1, typeCol = -1, valueCol = -1;
    for (int c = 0; c < sqlite3_column_count(q); ++c) {
        const char* name = sqlite3_column_name(q, c);
        if (!name) continue;
        if (sqlite3_stricmp(name, "key") == 0 && keyCol < 0) keyCol = c;
        else if (sqlite3_stricmp(name, "type") == 0 && typeCol < 0) typeCol = c;
        else if (sqlite3_stricmp(name, "value") == 0 && valueCol < 0) valueCol = c;
    }
    if (keyCol < 0 || valueCol < 0) {
        sqlite3_finalize(q);
        r.problem = "the prefs table has no key or no value column";
        return r;
    }
    // Noted as damage, but the rows are still read, with types guessed from how SQLite stored each
    // value.
    if (typeCol < 0 && r.problem.empty()) r.problem = "the prefs table has no type column";

    Rows rows;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
        if (sqlite3_column_type(q, keyCol) == SQLITE_NULL) continue;
        const std::string key = columnText(q, keyCol);
        Value v;
        int type = 0;
        if (typeCol >= 0) {
            type = sqlite3_column_int(q, typeCol);
        } else {
            // A table without types: take the type SQLite kept the value in.
            switch (sqlite3_column_type(q, valueCol)) {
            case SQLITE_INTEGER: type = 0; break;
            case SQLITE_FLOAT: type = 1; break;
            case SQLITE_NULL: type = -1; break;
            default: type = 2; break;
            }
        }
        switch (type) {
        case 0: {
            // Read as 64 bits and then clamped, so a large number does not wrap: 3000000000
            // becomes 2147483647 and adds one to adjusted.
            const sqlite3_int64 n = sqlite3_column_int64(q, valueCol);
            constexpr auto lo = std::numeric_limits<std::int32_t>::min();
            constexpr auto hi = std::numeric_limits<std::int32_t>::max();
            v.type = Type::Int;
            v.i = static_cast<std::int32_t>(n < lo ? lo : n > hi ? hi : n);
            if (n < lo || n > hi) ++rows.adjusted;
            break;
        }
        case 1: {
            const double d = sqlite3_column_double(q, valueCol);
            if (!std::isfinite(d)) {
                // The counter is compared before it grows, so the first bad key alone is kept for
                // the message. The continue below moves on to the next row, leaving this key out.
                if (rows.unreadable++ == 0) rows.firstUnreadable = key;
                continue;
            }
            v.type = Type::Float;
            // Clamped while still a double, because converting a value outside float's range is
            // undefined: 1e39 becomes FLT_MAX.
            v.f = static_cast<float>(d < -FLT_MAX ? -FLT_MAX : d > FLT_MAX ? FLT_MAX : d);
            if (d < -FLT_MAX || d > FLT_MAX) ++rows.adjusted;
            break;
        }
        case 2:
            v.type = Type::String;
            v.s = columnText(q, valueCol);
            break;
        default:
            if (rows.unreadable++ == 0) rows.firstUnreadable = key;
            continue;
        }
        rows.values[key] = std::move(v);
    }
    if (rc != SQLITE_DONE) {
        // stop() overwrites r.problem, so an earlier finding is saved and put in front: "the prefs
        // table has no type column; " and then SQLite's message.
        const std::string problem = r.problem;
        stop(q);
        if (!problem.empty()) r.problem = problem + "; " + r.problem;
    } else {
        sqlite3_finalize(q);
    }
    if (rows.adjusted > 0) {
        m_log.warnf("Preference store {}: {} numbers were beyond the range of their type and were read as its limit",
                    m_file.string(), rows.adjusted);
    }
    if (rows.unreadable > 0) {
        m_log.warnf("Preference store {}: {} keys (first '{}') have an unknown type or a number that is not finite; "
                    "they are ignored",
                    m_file.string(), rows.unreadable, rows.firstUnreadable);
    }
    // Runs after a read that broke off too, which gives repair() the rows before the break. Keys
    // not found here are left as they were, so callers clear m_values before a fresh read.
    for (auto& [k, v] : rows.values) m_values[k] = std::move(v);
    return r;
}

PreferenceStore::Reading PreferenceStore::examine(sqlite3* db) {
    Reading r = readValues(db);
    if (!r.problem.empty() || r.code != 0 || !r.tableFound) return r;
    // The table reads well; it must also take the store's writes (a primary key on the key) and its
    // indexes must agree with it.
    sqlite3_stmt* q = nullptr;
    // Preparing is enough to make SQLite check the columns and the key constraint; nothing is run,
    // so this works on a read-only connection too.
    for (const char* sql : {kUpsert, kDelete}) {
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) != SQLITE_OK) {
            r.code = sqlite3_errcode(db);
            r.problem = sqlite3_errmsg(db);
            sqlite3_finalize(q);
            return r;
        }
        sqlite3_finalize(q);
        q = nullptr;
    }
    // The 1 stops the check at the first fault. A sound database gives one row, "ok"; other text
    // becomes the problem while code stays 0, which damaged() reads as damage.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &q, nullptr) != SQLITE_OK) {
        r.code = sqlite3_errcode(db);
        r.problem = sqlite3_errmsg(db);
        sqlite3_finalize(q);
        return r;
    }
    const int rc = sqlite3_step(q);
    if (rc == SQLITE_ROW) {
        const std::string verdict = columnText(q, 0);
        if (verdict != "ok") r.problem = "integrity check: " + verdict;
    } else {
        r.code = sqlite3_errcode(db);
        r.problem = sqlite3_errmsg(db);
    }
    sqlite3_finalize(q);
    return r;
}

// With code 0 a problem text means a bad layout or a failed integrity check. With a nonzero code
// the code decides: SQLITE_BUSY with the text "database is locked" is no damage.
bool PreferenceStore::Reading::damaged() const { return code == 0 ? !problem.empty() : isDamage(code); }

// Loads what the file holds and leaves the store failed, without a connection, so later changes
// stay in memory. An empty reason does this without the "not saved" message. With reportDamage a
// damaged file sets m_damage and gives no values; without it the values that could be read are
// kept.
void PreferenceStore::openReadOnly(const std::string& reason, bool reportDamage) {
    closeDatabase();
    m_values.clear();
    std::error_code ec;
    if (fs::exists(m_file, ec)) {
        sqlite3* db = nullptr;
        Reading r;
        // Without a write-ahead log the file holds everything: read it as one that does not change, which
        // leaves no side files behind. A log (another copy writing, or a run that was killed) must be read too.
        const bool withLog = fs::file_size(fs::path(m_file.string() + "-wal"), ec) > 0 && !ec;
        // Starts as a failure so that a file without a log goes straight to the immutable read
        // below.
        int rc = SQLITE_CANTOPEN;
        if (withLog) {
            rc = sqlite3_open_v2(m_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_busy_timeout(db, kOpenWaitMs);
                r = examine(db);
            }
        }
        // Also the second chance when the log could not be read for a reason other than damage,
        // such as a lock. The values of the first try are dropped, and the immutable read passes
        // over both log and locks.
        if (rc != SQLITE_OK || (r.code != 0 && !r.damaged())) {
            sqlite3_close(db);
            db = nullptr;
            m_values.clear();
            r = Reading{};
            rc = sqlite3_open_v2((fileUri(m_file) + "?immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
            if (rc == SQLITE_OK) r = examine(db);
            else r.code = rc;
            if (r.code != 0 && r.problem.empty()) r.problem = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        }
        sqlite3_close(db);
        if (r.damaged()) {
            if (reportDamage) {
                m_damage = r.problem;
                m_values.clear();
            } else {
                m_log.errorf("Preference store {} is damaged ({}); it cannot be repaired now, so the {} values that "
                             "could be read are used",
                             m_file.string(), r.problem, m_values.size());
            }
        } else if (r.code != 0) {
            m_log.errorf("Preference store: cannot read {}: {}", m_file.string(), r.problem);
        }
    }
    if (!reason.empty()) fail(reason);
    else m_failed = true;
}

// Returns true when changes will be written to the file. False does not mean empty: values may be
// loaded while saving is off, or m_damage may tell why nothing was. With repairDamage a damaged
// file is replaced; without it, it is left as it is and reported.
bool PreferenceStore::open(const fs::path& file, OpenOptions options) {
    // Writes what is still queued for the previous file, so it must run while m_file names that
    // file.
    close();
    m_values.clear();
    m_failed = false;
    m_failureLogged = false;
    m_waitingForLock = false;
    m_diskFullLogged = false;
    m_repaired = false;
    m_retryDelay = 0;
    m_notSavedReason.clear();
    m_damage.clear();
    m_movedAside.clear();
    m_file = file;

    // Takes no lock file and creates no folder.
    if (options.readOnly) {
        openReadOnly("", !options.repairDamage);
        return false;
    }

    std::error_code ec;
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // An error here is not checked, because the lock file then cannot be created and
    // takeOwnership() reports it.
    fs::create_directories(folder, ec);
    switch (takeOwnership()) {
    case Owner::HeldByOther:
        m_heldByOther = true;
        openReadOnly("another copy of the game is using " + folder.string(), false);
        return false;
    case Owner::CannotLock:
        openReadOnly("cannot write the folder " + folder.string() + ": " + std::strerror(errno), false);
        return false;
    case Owner::Owned: break;
    }
    // The folder must be writable as well as the file, since SQLite puts its log and index files
    // beside the database.
    if (::access(folder.c_str(), W_OK) != 0 || (fs::exists(file, ec) && ::access(file.c_str(), W_OK) != 0)) {
        openReadOnly("cannot write " + file.string() + ": " + std::strerror(errno), false);
        return false;
    }
    if (!options.repairDamage) {
        // Look without touching first: a damaged file is only reported.
        openReadOnly("", true);
        if (!m_damage.empty()) return false;
        // The trial read marks the store as failed; that has to be undone before opening it for
        // writing.
        m_failed = false;
        m_notSavedReason.clear();
    }

    // The writable connection reads everything again, so the values of the trial read must not
    // linger.
    m_values.clear();
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string err = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        closeDatabase();
        openReadOnly("cannot open " + file.string() + ": " + err, false);
        return false;
    }
    sqlite3_busy_timeout(m_db, kOpenWaitMs);
    const Reading r = examine(m_db);
    if (r.damaged()) {
        if (!options.repairDamage) {
            m_damage = r.problem;
            m_values.clear();
            closeDatabase();
            return false;
        }
        // examine() has already put the readable rows into m_values, and repair() builds the fresh
        // store from them.
        repair(r.problem);
        return writable();
    }
    if (r.code != 0) {
        const std::string err = r.problem;
        closeDatabase();
        if ((r.code & 0xff) == SQLITE_BUSY || (r.code & 0xff) == SQLITE_LOCKED) {
            // What was read stays readable; writing over a save that could not be read whole would lose it.
            fail("cannot read " + file.string() + ", another program keeps it locked (" + err + ")");
            return false;
        }
        openReadOnly("cannot open " + file.string() + " for writing: " + err, false);
        return false;
    }

    // With a write-ahead log and NORMAL, a commit need not wait for the disk, which keeps it short
    // within a frame. A power cut may cost the latest commits but not the database.
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    if (!r.tableFound) {
        // A new store. A lock held by another program only delays the table to the first write.
        const int rc = sqlite3_exec(m_db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) {
            const std::string err = sqlite3_errmsg(m_db);
            closeDatabase();
            openReadOnly("cannot write " + file.string() + ": " + err, false);
            return false;
        }
    }
    prepareStatements(); // the table may still be missing; the first write prepares them then
    // From here on a lock is reported at once instead of holding up a frame, and flush() keeps the
    // writes for a later try.
    sqlite3_busy_timeout(m_db, 0);
    return true;
}

// Moves the damaged file aside and writes m_values into a new one. m_repaired is set first because
// the flush() at the end could meet damage again; it then goes to fail() instead of coming back
// here. If the file cannot be moved, it stays in place and the store fails.
void PreferenceStore::repair(const std::string& problem) {
    m_repaired = true;
    closeDatabase();
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    fs::path aside = m_file;
    aside += std::string(".corrupt-") + stamp;
    std::error_code ec;
    // Finds a free name, so that an earlier damaged copy with the same time stamp is not replaced:
    // first the bare stamp, then the stamp with -1, -2 and so on.
    for (int n = 1; fs::exists(aside, ec); ++n) {
        aside = m_file;
        aside += std::string(".corrupt-") + stamp + "-" + std::to_string(n);
    }
    fs::rename(m_file, aside, ec);
    if (ec) {
        fail("cannot move the damaged " + m_file.string() + " aside (" + problem + "): " + ec.message());
        return;
    }
    // The log goes with the file it belongs to; the shared-memory index is rebuilt from them.
    const fs::path wal(m_file.string() + "-wal");
    if (fs::exists(wal, ec)) fs::rename(wal, fs::path(aside.string() + "-wal"), ec);
    fs::remove(fs::path(m_file.string() + "-shm"), ec);
    m_movedAside = aside;
    m_log.errorf("Preference store {} is not a valid database ({}); moved it to {} and started a fresh store with the "
                 "{} values that could still be read",
                 m_file.string(), problem, aside.string(), m_values.size());

    if (sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(m_db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK || !prepareStatements()) {
        const std::string err = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        fail("cannot create a fresh " + m_file.string() + ": " + err);
        return;
    }
    // Everything known, loaded or written since, goes into the fresh file at once.
    m_pendingOrder.clear();
    // The queued changes are already part of m_values, deletions by the key's absence, so the
    // queue can be built anew from it.
    m_pending.clear();
    std::map<std::string, Value> sorted(m_values.begin(), m_values.end());
    for (const auto& [k, v] : sorted) queue(k, v);
    flush();
}

// Saving stays off until the next open() or openInMemory(). The queue is dropped since nothing
// will write it, but m_values keeps serving reads. The first reason and the first log message
// stand; later ones are ignored.
void PreferenceStore::fail(const std::string& what) {
    m_failed = true;
    m_pendingOrder.clear();
    m_pending.clear();
    if (m_notSavedReason.empty()) m_notSavedReason = what;
    if (!m_failureLogged) {
        m_failureLogged = true;
        m_log.errorf("Preference store: {}; progress will not be saved (it is kept in memory until the game ends)",
                     what);
    }
}

// Getters do not convert between types: a key stored as a float gives getInt() its default, the
// same as a missing key.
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
    // readValues() ignores numbers that are not finite, so such a value would be lost at the next
    // start. A value already under the key stays.
    if (!std::isfinite(value)) {
        m_log.warnf("Preference store: '{}' cannot hold {}; the value is not stored", key, value);
        return false;
    }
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

// A false result means the value is kept in memory but will not be saved.
bool PreferenceStore::set(const std::string& key, Value v) {
    // The queue gets a copy before v is moved into the map; the other way round it would receive
    // an emptied value.
    queue(key, v);
    m_values[key] = std::move(v);
    return writable();
}

// False can mean that the key did not exist, in which case nothing is queued, or that the removal
// will not be saved.
bool PreferenceStore::deleteKey(const std::string& key) {
    if (m_values.erase(key) == 0) return false;
    queue(key, std::nullopt);
    return writable();
}

// Keeps one change per key, the latest, in the place of the first; nullopt stands for a deletion.
// Setting a=1, b=2 and a=3 leaves a=3, then b=2. The second move is valid because try_emplace()
// leaves v untouched when the key exists.
void PreferenceStore::queue(const std::string& key, std::optional<Value> v) {
    if (!writable()) return;
    auto [it, added] = m_pending.try_emplace(key, std::move(v));
    if (added) m_pendingOrder.push_back(key);
    else it->second = std::move(v);
}

// Meant to be called once a frame. After a full disk m_retryDelay is 60, so the next 60 calls with
// writes waiting just count down, and the 61st tries again.
void PreferenceStore::commit() {
    if (m_pendingOrder.empty() || !writable()) return;
    if (m_retryDelay > 0) {
        --m_retryDelay;
        return;
    }
    flush();
}

// Runs inside the transaction that flush() opened and returns the first SQLite error. It leaves
// the queue alone, so flush() can keep it for another try.
int PreferenceStore::writePending() {
    // The statements are missing if a lock kept open() from creating the table.
    if (!m_upsert || !m_delete) {
        const int rc = sqlite3_exec(m_db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
        if (!prepareStatements()) return sqlite3_errcode(m_db);
    }
    for (const std::string& key : m_pendingOrder) {
        const std::optional<Value>& v = m_pending.at(key);
        sqlite3_stmt* st = v ? m_upsert : m_delete;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (v) {
            // The enum's number goes into the file, where readValues() takes 0 for int, 1 for
            // float and 2 for string.
            sqlite3_bind_int(st, 2, static_cast<int>(v->type));
            switch (v->type) {
            case Type::Int: sqlite3_bind_int64(st, 3, v->i); break;
            case Type::Float: sqlite3_bind_double(st, 3, static_cast<double>(v->f)); break;
            case Type::String:
                sqlite3_bind_text(st, 3, v->s.c_str(), static_cast<int>(v->s.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        const int rc = sqlite3_step(st);
        // The result is already held in rc; resetting now means that no statement is still active
        // when flush() commits or rolls back.
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) return rc;
    }
    return SQLITE_OK;
}

// Writes the whole queue or nothing. True means it is on its way to disk and empty; false means it
// still waits, unless fail() dropped it.
bool PreferenceStore::flush() {
    // IMMEDIATE takes the write lock at the start, so another program's lock shows up here rather
    // than halfway through the writes.
    int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = writePending();
    if (rc == SQLITE_OK) rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        m_pendingOrder.clear();
        m_pending.clear();
        ++m_commits;
        if (m_waitingForLock || m_diskFullLogged) {
            m_log.infof("Preference store {}: the writes that waited are on disk", m_file.string());
        }
        m_waitingForLock = false;
        m_diskFullLogged = false;
        return true;
    }
    const std::string err = sqlite3_errmsg(m_db);
    // The message was copied first because ROLLBACK replaces it. Autocommit is on if BEGIN failed
    // or SQLite has already rolled back by itself, and there is then nothing to undo.
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        if (!m_waitingForLock) {
            m_waitingForLock = true;
            m_log.warnf("Preference store {}: another program holds the database's lock ({}); the writes wait and "
                        "are saved as soon as it is free",
                        m_file.string(), err);
        }
        return false;
    case SQLITE_FULL:
    case SQLITE_IOERR:
        m_retryDelay = kRetryFrames;
        if (!m_diskFullLogged) {
            m_diskFullLogged = true;
            m_log.warnf("Preference store {}: cannot write ({}); the writes wait and are tried again every second",
                        m_file.string(), err);
        }
        return false;
    default:
        if (isDamage(rc) && !m_repaired && !m_file.empty()) {
            repair(err);
            // repair() runs a flush() of its own, which may succeed, fail or leave writes waiting,
            // so the outcome is read from the state.
            return writable() && m_pendingOrder.empty();
        }
        fail("cannot write " + (m_file.empty() ? std::string("the store") : m_file.string()) + ": " + err);
        return false;
    }
}

// Copies through an ordered map, since the hash map's own order is not fixed; the result is sorted
// by key.
std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::all() const {
    std::map<std::string, Value> sorted(m_values.begin(), m_values.end());
    return {sorted.begin(), sorted.end()};
}

} // namespace hh
