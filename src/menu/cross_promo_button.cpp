#include "menu/cross_promo_button.h"

#include "platform/core/engine.h"
#include "platform/device/device.h"

#include <algorithm>
#include <cctype>

namespace hh {

std::string CrossPromoButton::storePageFor(const std::string& packageId) {
    // Letters, digits, dots and underscores, as package identifiers are: nothing that could end the
    // query or add another one to the address.
    const bool plausible = !packageId.empty() && packageId.size() <= 255 && packageId.front() != '.' &&
                           std::all_of(packageId.begin(), packageId.end(), [](char c) {
                               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
                           });
    return plausible ? "https://play.google.com/store/apps/details?id=" + packageId : std::string();
}

void CrossPromoButton::HandleClick() {
    const std::string address = storePageFor(bundleID);
    if (address.empty()) {
        engine().log().warnf("Not opening the store page of '{}': not a package identifier", bundleID);
        return;
    }
    if (Device* d = engine().findSystem<Device>()) d->openUrl(address);
    else engine().log().warnf("No device to open '{}' on", address);
}

} // namespace hh
