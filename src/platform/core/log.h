// The engine log. Lines go to spdlog's sinks (standard error, the log file) and to any LogListener,
// which is how tests capture and assert on what the game wrote.
#pragma once

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace hh {

enum class LogLevel { Debug, Info, Warning, Error };

class LogListener {
public:
    virtual ~LogListener() = default;
    virtual void onLogLine(LogLevel level, std::string_view text) = 0;
};

class Log {
public:
    Log();
    ~Log();

    void write(LogLevel level, std::string_view text);
    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warn(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

    template <class... A>
    void debugf(fmt::format_string<A...> f, A&&... args) { debug(fmt::format(f, std::forward<A>(args)...)); }
    template <class... A>
    void infof(fmt::format_string<A...> f, A&&... args) { info(fmt::format(f, std::forward<A>(args)...)); }
    template <class... A>
    void warnf(fmt::format_string<A...> f, A&&... args) { warn(fmt::format(f, std::forward<A>(args)...)); }
    template <class... A>
    void errorf(fmt::format_string<A...> f, A&&... args) { error(fmt::format(f, std::forward<A>(args)...)); }

    /// Lines at or above this level reach standard error (default: warnings).
    void setConsoleLevel(LogLevel level);
    /// Also writes every line to this file, replacing it (or adding to its end when `replace` is false);
    /// the lines written before the first file was opened go into it first, so start-up lines are kept.
    /// Returns false when it cannot be opened.
    bool openFile(const std::string& path, bool replace = true);

    void addListener(LogListener* l);
    void removeListener(LogListener* l);

private:
    std::shared_ptr<spdlog::logger> m_logger;
    std::mutex m_mutex;
    std::vector<LogListener*> m_listeners;
    // Lines kept until the first file opens; a log that never gets a file stops keeping them at the cap.
    static constexpr size_t kEarlyLinesKept = 256;
    std::vector<std::pair<LogLevel, std::string>> m_early;
    bool m_keepEarly = true;
};

/// Collects every line written while it exists; tests assert on it.
class LogCapture : public LogListener {
public:
    explicit LogCapture(Log& log);
    ~LogCapture() override;
    /// Moves the capture to another log (a test that restarts its engine).
    void attach(Log& log);
    void detach();
    void onLogLine(LogLevel level, std::string_view text) override;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return m_lines; }
    /// True when some line contains `fragment`.
    bool contains(std::string_view fragment) const;
    /// How many lines contain `fragment`.
    int count(std::string_view fragment) const;
    void clear() { m_lines.clear(); }

private:
    Log* m_log;
    std::vector<Line> m_lines;
};

} // namespace hh
