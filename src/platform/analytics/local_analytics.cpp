#include "platform/analytics/local_analytics.h"

#include "platform/core/json_io.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace hh {

namespace fs = std::filesystem;

LocalAnalytics::LocalAnalytics(Log& log, fs::path dataDir, fs::path defaultsFile)
    : m_log(log), m_dataDir(std::move(dataDir)), m_defaultsFile(std::move(defaultsFile)),
      m_eventsFile(m_dataDir / "analytics.jsonl"), m_overridesFile(m_dataDir / "remote-config.json") {}

LocalAnalytics::~LocalAnalytics() {
    if (m_fd >= 0) ::close(m_fd);
}

void LocalAnalytics::initialize() {
    if (m_initialized) return;
    m_initialized = true;
    refresh();
}

void LocalAnalytics::designEvent(const std::string& eventId) {
    if (m_fd < 0) {
        std::error_code ec;
        fs::create_directories(m_dataDir, ec);
        m_fd = ::open(m_eventsFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (m_fd < 0) throw std::runtime_error("cannot open " + m_eventsFile.string());
    }
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string line =
        nlohmann::json{{"time", std::round(now * 1000.0) / 1000.0}, {"event", eventId}}.dump() + "\n";
    // One write of the whole line, then to the disk, so a crash never loses or halves an event.
    if (::write(m_fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()) || ::fdatasync(m_fd) != 0)
        throw std::runtime_error("cannot write " + m_eventsFile.string());
}

std::map<std::string, std::string> LocalAnalytics::parseRemoteValues(std::string_view text) {
    // Bounded nesting: every value is written back as text, and a deep one would overflow the stack.
    const nlohmann::json j = readJson(text);
    if (!j.is_object()) throw JsonReadError("", "not an object");
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : j.items()) out[key] = value.is_string() ? value.get<std::string>() : writeJson(value);
    return out;
}

void LocalAnalytics::load(const fs::path& file, bool required) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (required) m_log.warnf("Remote configuration defaults {} cannot be read", validUtf8(file.string()));
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        for (auto& [key, value] : parseRemoteValues(text.str())) m_values[key] = std::move(value);
    } catch (const std::exception& e) {
        m_log.errorf("Remote configuration {} is not valid JSON ({}); its values are ignored", validUtf8(file.string()),
                     e.what());
    }
}

fs::file_time_type LocalAnalytics::stamp() const {
    std::error_code ec;
    const auto t = fs::last_write_time(m_overridesFile, ec);
    return ec ? fs::file_time_type{} : t;
}

void LocalAnalytics::refresh() {
    m_values.clear();
    load(m_defaultsFile, true);
    load(m_overridesFile, false);
    m_lastStamp = stamp();
    // Announced at the end of the frame, as an online service's answer would arrive later too.
    m_announcePending = true;
}

std::string LocalAnalytics::remoteValue(const std::string& key, const std::string& fallback) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? fallback : it->second;
}

void LocalAnalytics::endOfFrame() {
    if (!m_initialized) return;
    // Testers may edit remote-config.json while the game runs; look at it about once a second.
    if (++m_framesToCheck >= 60) {
        m_framesToCheck = 0;
        if (stamp() != m_lastStamp) refresh();
    }
    if (m_announcePending) {
        m_announcePending = false;
        notifyRemoteConfigUpdated();
    }
}

} // namespace hh
