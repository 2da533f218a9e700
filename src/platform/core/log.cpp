/*
 * Sends each line to the spdlog logger first and then to the registered listeners, keeping early
 * lines in memory until a file is opened. Opening a file replays those lines into it and then adds
 * it as a further sink. The mutex guards the listener list and the early lines. LogCapture is a
 * listener that registers itself with one log and stores what it receives.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace hh {

namespace {
spdlog::level::level_enum toSpd(LogLevel l) {
    switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}
} // namespace

Log::Log() {
    auto console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    // The console sink filters at warnings while the logger passes debug, so a file sink added
    // later still gets the lines the console drops.
    console->set_level(spdlog::level::warn);
    m_logger = std::make_shared<spdlog::logger>("heavyhaul", console);
    m_logger->set_level(spdlog::level::debug);
    m_logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
}

Log::~Log() { m_logger->flush(); }

void Log::write(LogLevel level, std::string_view text) {
    // The text goes in as an argument, so braces in it are printed and not parsed as a format.
    m_logger->log(toSpd(level), "{}", text);
    std::vector<LogListener*> listeners;
    {
        std::lock_guard lock(m_mutex);
        // Listeners are called from this copy after the lock is released, so a callback can write
        // or add and remove listeners without deadlocking on the non-recursive mutex.
        listeners = m_listeners;
        if (m_keepEarly && m_early.size() < kEarlyLinesKept) m_early.emplace_back(level, text);
    }
    for (LogListener* l : listeners) l->onLogLine(level, text);
}

// The front sink is the console one from the constructor; openFile appends behind it, and this
// relies on that order.
void Log::setConsoleLevel(LogLevel level) { m_logger->sinks().front()->set_level(toSpd(level)); }

bool Log::openFile(const std::string& path, bool replace) {
    try {
        auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, replace);
        file->set_level(spdlog::level::debug);
        file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        {
            std::lock_guard lock(m_mutex);
            // Writes straight to the file sink, because the console and the listeners have already
            // had these lines.
            for (const auto& [level, text] : m_early)
                file->log(spdlog::details::log_msg(m_logger->name(), toSpd(level), text));
            m_early.clear();
            m_early.shrink_to_fit();
            m_keepEarly = false;
        }
        m_logger->sinks().push_back(file);
        m_logger->flush_on(spdlog::level::info);
        return true;
    } catch (const spdlog::spdlog_ex&) {
        // The early lines are cleared only after the replay, so a later call can still write them.
        return false;
    }
}

void Log::addListener(LogListener* l) {
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(l);
}

void Log::removeListener(LogListener* l) {
    std::lock_guard lock(m_mutex);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), l), m_listeners.end());
}

LogCapture::LogCapture(Log& log) : m_log(&log) { m_log->addListener(this); }
LogCapture::~LogCapture() { detach(); }

void LogCapture::attach(Log& log) {
    // Leaves the old log first, so the capture is registered with one log at a time; lines already
    // captured stay.
    detach();
    m_log = &log;
    m_log->addListener(this);
}

void LogCapture::detach() {
    if (m_log) m_log->removeListener(this);
    m_log = nullptr;
}

void LogCapture::onLogLine(LogLevel level, std::string_view text) { m_lines.push_back({level, std::string(text)}); }

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

int LogCapture::count(std::string_view fragment) const {
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const Line& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

} // namespace hh
