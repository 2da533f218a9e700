// Helpers for the save store's tests: raw SQLite access beside the store, a second process holding the
// database's write lock, a child that runs as an unprivileged user, and snapshots of a folder's files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace hh::test {

/// Runs SQL on the file through a connection of its own; fails the test when SQLite refuses it.
void rawExec(const std::filesystem::path& file, const std::string& sql);
/// The stored value of `key` as text, read through a read-only connection of its own; nullopt when absent.
std::optional<std::string> onDisk(const std::filesystem::path& file, const std::string& key);
/// Overwrites one database page with zeros (pages count from 1).
void zeroPage(const std::filesystem::path& file, int page);
/// The root page of a table or index.
int rootPage(const std::filesystem::path& file, const std::string& name);

std::string readBytes(const std::filesystem::path& file);
/// Every file of a folder with its size and a hash of its bytes (the lock file left out: it holds nothing).
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder);

/// Another process that takes the database's write lock and keeps it until `release()`.
class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& file);
    ~LockHolder();
    void release();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    pid_t m_pid = -1;
    int m_release = -1;
};

/// Runs `body` in a child process that cannot write other users' files: as root (every CI run) it first
/// becomes the unused user 65534. The child's assertions report as usual; the test fails when one failed.
void runUnprivileged(const std::function<void()>& body);

} // namespace hh::test
