#include "platform/analytics/local_analytics.h"

#include "platform/core/json_io.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hh {

namespace fs = std::filesystem;

LocalAnalytics::LocalAnalytics(Log& log, fs::path dataDir, fs::path defaultsFile)
    : m_log(log), m_dataDir(std::move(dataDir)), m_defaultsFile(std::move(defaultsFile)),
      m_overridesFile(m_dataDir / "remote-config.json"), m_events(m_dataDir / "analytics.jsonl") {}

LocalAnalytics::~LocalAnalytics() {
    flush();
}

void LocalAnalytics::initialize() {
    if (m_initialized) return;
    m_initialized = true;
    refresh();
}

void LocalAnalytics::designEvent(const std::string& eventId) {
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    m_lastEvent = m_events.append(
        writeJson(nlohmann::json{{"time", std::round(now * 1000.0) / 1000.0}, {"event", eventId}}) + "\n");
}

void LocalAnalytics::flush() {
    m_events.flush();
    reportFailure();
}

void LocalAnalytics::reportFailure() {
    if (auto failure = m_events.takeFailure())
        m_log.error("Analytics: Error in Analytics: " + *failure + "; events are lost until it can be written");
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
    // The events of the frames before this one are on disk when this frame ends. The writer has had a
    // whole frame for them, so this seldom waits; this frame's events are synced while the next runs.
    m_events.waitFor(m_eventsOfEarlierFrames);
    m_eventsOfEarlierFrames = m_lastEvent;
    reportFailure();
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
