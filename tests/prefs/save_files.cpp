/*
 * Gives the save tests access to a save that bypasses the store: SQL over short-lived connections,
 * edits to the raw file, and forked children that lock the database or run code without root's
 * rights. Page damage takes two calls, with the number from `rootPage` handed to `zeroPage`, and
 * `readBytes` supplies the bytes for both `zeroPage` and `snapshot`. `LockHolder` talks to its
 * child through two pipes, one byte each way. Both kinds of child leave through `_exit`, so they
 * never run the test runner's remaining tests or exit handlers a second time.
 */
#include "save_files.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace hh::test {

namespace fs = std::filesystem;

void rawExec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // Copied before the free, and the connection is closed before the check below, because a
    // failed ASSERT returns from the function at once.
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << " in: " << sql;
}

std::optional<std::string> onDisk(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    // Read-only opening creates no file, so a missing file, a missing table and a missing key all
    // come back as nullopt.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &q, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(q) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return out;
}

int rootPage(const fs::path& file, const std::string& name) {
    sqlite3* db = nullptr;
    int page = -1;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &q, nullptr);
        sqlite3_bind_text(q, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(q) == SQLITE_ROW) page = sqlite3_column_int(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return page;
}

void zeroPage(const fs::path& file, int page) {
    std::string bytes = readBytes(file);
    // The page size is the big-endian 16-bit number at offset 16 of the header.
    const size_t size = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    ASSERT_GE(page, 1);
    ASSERT_LE(static_cast<size_t>(page) * size, bytes.size());
    // With 4096-byte pages, page 3 covers bytes 8192 to 12287; the checks above refuse -1 from
    // `rootPage` and a page past the end.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>((page - 1) * size), size, '\0');
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) continue;
        const std::string bytes = readBytes(e.path());
        // `std::hash` is only guaranteed to repeat within one run of the program, so compare
        // snapshots in the same run and never store them.
        files[name] = fmt::format("{} bytes, hash {:x}", bytes.size(), std::hash<std::string>{}(bytes));
    }
    return files;
}

LockHolder::LockHolder(const fs::path& file) {
    int taken[2], release[2];
    if (pipe(taken) != 0 || pipe(release) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    m_pid = fork();
    if (m_pid == 0) {
        close(taken[0]);
        close(release[1]);
        sqlite3* db = nullptr;
        char ok = 'F';
        // BEGIN IMMEDIATE takes the write lock right away, where a plain BEGIN would wait for the
        // first write.
        if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
            ok = 'L';
        if (write(taken[1], &ok, 1) != 1) _exit(2);
        char c;
        if (read(release[0], &c, 1) < 0) _exit(3);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(ok == 'L' ? 0 : 1);
    }
    close(taken[1]);
    close(release[0]);
    m_release = release[1];
    char c = 0;
    // Blocks until the child reports, so the lock is held once the constructor returns. The
    // parent's copy of the write end is closed first: if the child dies silently, the read ends
    // with 0 instead of hanging.
    if (read(taken[0], &c, 1) != 1 || c != 'L') ADD_FAILURE() << "the other process could not take the lock";
    close(taken[0]);
}

void LockHolder::release() {
    // Makes a second call harmless, as when the destructor follows an explicit release.
    if (m_pid <= 0) return;
    const char c = 'R';
    if (write(m_release, &c, 1) != 1) ADD_FAILURE() << "cannot tell the lock holder to go";
    close(m_release);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

LockHolder::~LockHolder() { release(); }

void runUnprivileged(const std::function<void()>& body) {
    // Text still buffered at the fork would be printed by both processes.
    fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            // Groups go first and the user last, since a process that has given up root may no
            // longer change its groups.
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(90);
            if (setuid(0) == 0) _exit(91); // the privileges must be gone for good
        }
        body();
        fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child did not end normally";
    EXPECT_NE(WEXITSTATUS(status), 90) << "could not drop to an unprivileged user";
    EXPECT_NE(WEXITSTATUS(status), 91) << "the child could take root back";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a check failed in the unprivileged child (see above)";
}

} // namespace hh::test
