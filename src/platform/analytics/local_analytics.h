// Analytics kept on this machine: each design event is appended as a JSON line to analytics.jsonl in
// the save-data folder and is on disk before the call returns; remote values come from
// remote-config.json in the save-data folder, over the defaults shipped in content/remote-config.json.
// The values are (re)announced after initialisation and whenever the file changes.
#pragma once

#include "platform/analytics/analytics_sdk.h"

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

    const std::filesystem::path& eventsFile() const { return m_eventsFile; }

private:
    void load(const std::filesystem::path& file, bool required);
    std::filesystem::file_time_type stamp() const;

    Log& m_log;
    std::filesystem::path m_dataDir;
    std::filesystem::path m_defaultsFile;
    std::filesystem::path m_eventsFile;
    std::filesystem::path m_overridesFile;
    std::map<std::string, std::string> m_values;
    std::filesystem::file_time_type m_lastStamp{};
    bool m_initialized = false;
    bool m_announcePending = false;
    int m_fd = -1;
    int m_framesToCheck = 0;
};

} // namespace hh
