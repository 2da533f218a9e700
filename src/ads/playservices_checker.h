// Records in the save whether the device's app store application is installed ("Pservices": 1 when
// it is not), so store links can be judged against it.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace hh {

class PlayservicesChecker : public Component {
public:
    /// The store application asked about: GNOME Software, the desktop's app store.
    std::string storeApplication = "org.gnome.Software";
    bool serviceavlbl = false;

    void awake() override { serviceavlbl = IsAppInstalled(storeApplication); }
    void start() override;

    /// Whether an application is installed; false on any failure to find out.
    bool IsAppInstalled(const std::string& bundleID);
};

} // namespace hh
