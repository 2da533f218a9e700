// A fresh folder under the system's temporary folder, removed with everything in it when the object
// goes (files made read-only inside it too).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace hh {

class TempFolder {
public:
    /// Makes "<tmp>/<prefix>-XXXXXX"; `path()` is empty when it could not be made.
    explicit TempFolder(const std::string& prefix) {
        std::error_code ec;
        std::string templ = (std::filesystem::temp_directory_path(ec) / (prefix + "-XXXXXX")).string();
        if (!ec && mkdtemp(templ.data())) m_path = templ;
    }
    ~TempFolder() {
        if (m_path.empty()) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(m_path, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace hh
