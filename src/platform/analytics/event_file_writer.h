// Appends lines to a file from a thread of its own, each batch written whole and synced to the disk,
// so the caller's frame never waits for the disk. Lines land in the order they were given; a file that
// ends in a half line (a crash mid-write) is continued on a fresh line; closing writes what is left.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace hh {

class EventFileWriter {
public:
    /// Sequence number of a line given to `append`; 0 stands for "nothing yet".
    using Ticket = std::uint64_t;

    explicit EventFileWriter(std::filesystem::path file);
    /// Writes every line still waiting, then stops the thread.
    ~EventFileWriter();
    EventFileWriter(const EventFileWriter&) = delete;
    EventFileWriter& operator=(const EventFileWriter&) = delete;

    /// Queues one line (its newline included) and returns its ticket at once.
    Ticket append(std::string line);
    /// Blocks until the line of `ticket` and every earlier one has been synced to the disk or given up.
    void waitFor(Ticket ticket);
    /// Blocks until everything queued so far has been handled.
    void flush();
    /// The failure that began since the last call, once per run of failures: a file that stays
    /// unwritable is reported once, not once per line. Empty when there is nothing new to report.
    std::optional<std::string> takeFailure();

    const std::filesystem::path& file() const { return m_file; }

private:
    void run();
    /// Writes and syncs one batch; the failure's text, or empty when it reached the disk.
    std::string writeBatch(const std::string& lines);
    bool openFile(std::string& failure);
    void closeFile();

    const std::filesystem::path m_file;

    // Shared with the thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_handled;
    std::string m_pending;
    Ticket m_queued = 0;
    Ticket m_done = 0;
    bool m_stopping = false;
    bool m_failing = false;
    std::optional<std::string> m_unreported;

    // The thread's own.
    int m_fd = -1;
    bool m_midLine = false; // the file ends in a line that was never finished

    std::thread m_thread;
};

} // namespace hh
