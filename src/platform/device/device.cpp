/*
 * Answers questions about the host machine and starts a browser, on top of Linux and POSIX calls.
 * The screen, quality and sync setters bring out-of-range values back into range instead of
 * refusing them. Opening an address checks its form, spawns the browser and keeps its process id.
 * The destructor, like the end of each frame, then goes through those ids without blocking and
 * drops the finished ones. The application lookup checks the identifier before using it as a file
 * name, then tries desktop entries and after them the PATH folders.
 */
#include "platform/device/device.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hh {

namespace {

// Only `s` is folded to lower case, so `prefix` must already be lower case or nothing matches.
bool startsWithNoCase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

/// Something a browser can be handed: http(s), a host part, and nothing a terminal would choke on.
bool isWebAddress(const std::string& address) {
    size_t rest = 0;
    if (startsWithNoCase(address, "https://")) rest = 8;
    else if (startsWithNoCase(address, "http://")) rest = 7;
    else return false;
    if (address.size() == rest) return false;
    return std::none_of(address.begin(), address.end(),
                        [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) || c == ' '; });
}

/// Package identifiers look like "com.android.vending": no path separators, no hidden names.
bool isPlausiblePackageId(const std::string& id) {
    if (id.empty() || id.size() > 255 || id.front() == '.' || id.front() == '-') return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '+';
    });
}

// An unset or empty `value` gives way to `fallback`, and empty pieces are dropped. For "/a::/b"
// the pieces start at 0, 3 and 4; the middle one is empty, so "/a" and "/b" remain.
std::vector<std::filesystem::path> splitPaths(const char* value, const char* fallback) {
    const std::string list = value && *value ? value : fallback;
    std::vector<std::filesystem::path> out;
    size_t begin = 0;
    while (begin <= list.size()) {
        const size_t end = std::min(list.find(':', begin), list.size());
        if (end > begin) out.emplace_back(list.substr(begin, end - begin));
        begin = end + 1;
    }
    return out;
}

std::vector<std::filesystem::path> applicationFolders() {
    std::vector<std::filesystem::path> dirs;
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome) {
        dirs.emplace_back(std::filesystem::path(dataHome) / "applications");
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.emplace_back(std::filesystem::path(home) / ".local/share/applications");
    }
    for (const auto& d : splitPaths(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
        dirs.push_back(d / "applications");
    return dirs;
}

bool isExecutableFile(const std::filesystem::path& p) {
    // With an error code, a missing or unreadable path answers false instead of throwing. The
    // regular file test is needed because folders usually pass X_OK too.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

} // namespace

Device::Device(Log& log) : m_log(log) {}

// This does not wait: a browser still open simply outlives the device.
Device::~Device() { reapChildren(); }

int Device::systemMemorySize() const {
    if (m_memoryOverride) return *m_memoryOverride;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    // `totalram` counts blocks of `mem_unit` bytes. It is widened before multiplying so the
    // product cannot overflow where long has 32 bits: 2097152 blocks of 4096 bytes come out as
    // 8192 MB.
    const unsigned long long bytes = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
    return static_cast<int>(bytes / (1024ull * 1024ull));
}

void Device::setScreenSize(int width, int height) {
    m_screenWidth = std::max(width, 1);
    m_screenHeight = std::max(height, 1);
}

void Device::setOrientation(ScreenOrientation orientation) {
    m_orientation = orientation;
    const bool tall = m_screenHeight > m_screenWidth;
    // Swaps only when the shape disagrees, so repeating a call is harmless: 1280x720 becomes
    // 720x1280 for Portrait, and a second Portrait leaves it so.
    if (tall != (orientation == ScreenOrientation::Portrait)) std::swap(m_screenWidth, m_screenHeight);
}

void Device::setQualityLevel(int level) { m_qualityLevel = std::clamp(level, 0, kQualityLevels - 1); }

void Device::setVSyncCount(int count) { m_vSyncCount = std::clamp(count, 0, 4); }

bool Device::openUrl(const std::string& address) {
    if (!isWebAddress(address)) {
        m_log.warnf("Not opening '{}': only http and https addresses are opened", address);
        return false;
    }
    // The address goes to the browser as one argument of an exec, never through a shell, so nothing
    // in it can run as a command.
    std::string program = m_browserCommand;
    std::string arg = address;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so `rc` and not errno goes to strerror.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        m_log.warnf("Could not start {} for '{}': {}", program, address, std::strerror(rc));
        return false;
    }
    m_children.push_back(pid);
    return true;
}

void Device::reapChildren() {
    // waitpid gives 0 while the child runs, which keeps the id; its own id once it has finished;
    // and a negative value when there is nothing to collect, where keeping the id would be
    // pointless.
    std::erase_if(m_children, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || r < 0;
    });
}

// A plain "not installed" leaves `failure` untouched; it is written only when the identifier is
// refused or something throws.
bool Device::isAppInstalled(const std::string& packageId, std::string* failure) const noexcept {
    try {
        if (!isPlausiblePackageId(packageId)) {
            if (failure) *failure = "invalid application identifier '" + packageId + "'";
            return false;
        }
        for (const auto& dir : applicationFolders()) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(dir / (packageId + ".desktop"), ec)) return true;
        }
        for (const auto& dir : splitPaths(std::getenv("PATH"), "")) {
            if (isExecutableFile(dir / packageId)) return true;
        }
        return false;
    } catch (const std::exception& e) {
        if (failure) *failure = e.what();
        return false;
    } catch (...) {
        if (failure) *failure = "unknown error";
        return false;
    }
}

} // namespace hh
