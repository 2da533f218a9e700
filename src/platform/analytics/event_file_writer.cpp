#include "platform/analytics/event_file_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace hh {

namespace fs = std::filesystem;

namespace {
std::string reason(int err) { return std::generic_category().message(err); }
} // namespace

EventFileWriter::EventFileWriter(fs::path file) : m_file(std::move(file)) {
    m_thread = std::thread([this] { run(); });
}

EventFileWriter::~EventFileWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    closeFile();
}

EventFileWriter::Ticket EventFileWriter::append(std::string line) {
    Ticket ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        m_pending += line;
        ticket = ++m_queued;
    }
    m_wake.notify_one();
    return ticket;
}

void EventFileWriter::waitFor(Ticket ticket) {
    std::unique_lock lock(m_mutex);
    m_handled.wait(lock, [&] { return m_done >= ticket; });
}

void EventFileWriter::flush() {
    Ticket last = 0;
    {
        std::lock_guard lock(m_mutex);
        last = m_queued;
    }
    waitFor(last);
}

std::optional<std::string> EventFileWriter::takeFailure() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_unreported, std::nullopt);
}

void EventFileWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty()) return; // stopping, and everything is written
        // Everything queued so far goes out in one write and one sync.
        std::string batch;
        batch.swap(m_pending);
        const Ticket upTo = m_queued;
        lock.unlock();
        const std::string failure = writeBatch(batch);
        lock.lock();
        m_done = upTo;
        if (failure.empty()) {
            m_failing = false;
        } else if (!m_failing) {
            m_failing = true;
            m_unreported = failure;
        }
        m_handled.notify_all();
    }
}

bool EventFileWriter::openFile(std::string& failure) {
    std::error_code ec;
    fs::create_directories(m_file.parent_path(), ec);
    // Read access only to look at the last byte; a file we may only write is appended to as it is.
    m_fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const bool readable = m_fd >= 0;
    if (!readable) m_fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        failure = "cannot open " + m_file.string() + " (" + reason(errno) + ")";
        return false;
    }
    struct stat st {};
    if (readable && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char last = '\n';
        m_midLine = st.st_size > 0 && ::pread(m_fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
    }
    return true;
}

void EventFileWriter::closeFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::string EventFileWriter::writeBatch(const std::string& lines) {
    std::string failure;
    if (m_fd < 0 && !openFile(failure)) return failure;
    // A half line left by a crash is closed first, so that the next event starts a line of its own.
    const std::string out = m_midLine ? "\n" + lines : lines;
    size_t written = 0;
    int err = 0;
    while (written < out.size()) {
        const ssize_t n = ::write(m_fd, out.data() + written, out.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (written > 0) m_midLine = out[written - 1] != '\n';
    if (err == 0 && ::fdatasync(m_fd) != 0) err = errno;
    if (err == 0) return {};
    // Opened afresh next time: the file may have been replaced or repaired meanwhile.
    closeFile();
    return "cannot write " + m_file.string() + " (" + reason(err) + ")";
}

} // namespace hh
