// Analytics kept on this machine: each design event is appended as a JSON line to analytics.jsonl in
// the save-data folder by a writer thread, so the frame that sends it never waits for the disk; the
// event is on disk by the end of the next frame, and everything is written when the service closes. A
// file that cannot be written is logged once per run of failures. Remote values come from
// remote-config.json in the save-data folder, over the defaults shipped in content/remote-config.json.
// The values are (re)announced after initialisation and whenever the file changes.
#pragma once

#include "platform/analytics/analytics_sdk.h"
#include "platform/analytics/event_file_writer.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace hh {

class LocalAnalytics : public AnalyticsSdk {
public:
    LocalAnalytics(Log& log, std::filesystem::path dataDir, std::filesystem::path defaultsFile);
    ~LocalAnalytics() override;

    void initialize() override;
    bool initialized() const override { return m_initialized; }
    void designEvent(const std::string& eventId) override;
    std::string remoteValue(const std::string& key, const std::string& fallback) const override;

    /// The values of a remote-config.json text, each as a string; throws JsonReadError.
    static std::map<std::string, std::string> parseRemoteValues(std::string_view text);

    /// Re-reads the configuration files and announces the values.
    void refresh();
    void endOfFrame() override;
    /// Blocks until every event sent so far is on disk (or given up), and logs a new failure.
    void flush();

    const std::filesystem::path& eventsFile() const { return m_events.file(); }

private:
    void load(const std::filesystem::path& file, bool required);
    std::filesystem::file_time_type stamp() const;
    void reportFailure();

    Log& m_log;
    std::filesystem::path m_dataDir;
    std::filesystem::path m_defaultsFile;
    std::filesystem::path m_overridesFile;
    std::map<std::string, std::string> m_values;
    std::filesystem::file_time_type m_lastStamp{};
    bool m_initialized = false;
    bool m_announcePending = false;
    int m_framesToCheck = 0;
    EventFileWriter m_events;
    EventFileWriter::Ticket m_lastEvent = 0;
    EventFileWriter::Ticket m_eventsOfEarlierFrames = 0;
};

} // namespace hh
