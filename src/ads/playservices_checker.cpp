/*
 * Asks the device about one application and stores the inverted answer as an integer preference.
 */
#include "ads/playservices_checker.h"

#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "progress/prefs_manager.h"

namespace hh {

// Relies on awake() having set serviceavlbl; the default false would store 1.
void PlayservicesChecker::start() { PrefsManager::store().setInt("Pservices", serviceavlbl ? 0 : 1); }

bool PlayservicesChecker::IsAppInstalled(const std::string& bundleID) {
    Log& log = engine().log();
    log.info(" ********LaunchOtherApp ");
    const Device* device = engine().findSystem<Device>();
    if (!device) {
        log.warn("exception: no device to ask about " + bundleID);
        return false;
    }
    std::string failure;
    const bool installed = device->isAppInstalled(bundleID, &failure);
    // The reason for a failure goes only to the log.
    if (!failure.empty()) log.warn("exception " + failure);
    return installed;
}

} // namespace hh
