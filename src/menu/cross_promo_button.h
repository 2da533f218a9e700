// Opens another of the maker's games on its store page. Only a plausible package identifier makes an
// address, and the address goes to the device's link opener (web addresses only, no shell).
#pragma once

#include "platform/core/component.h"

#include <string>

namespace hh {

class CrossPromoButton : public Component {
public:
    std::string bundleID;

    void HandleClick();

    /// The store page for a package identifier, or empty when the identifier is not one.
    static std::string storePageFor(const std::string& packageId);
};

} // namespace hh
