// The one way the game sends analytics events (the progress funnel: menu shown, level chosen,
// started, cleared, failed), and the component that starts the analytics service.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace hh {

class CustomAnalytics {
public:
    /// The analytics service has been started in this run.
    static bool isInitiated();
    static void setInitiated(bool v);
    /// Sends one design event, blanks turned into "_". Failures are logged and never reach the caller.
    static void eventMessage(const std::string& eventName);
};

/// Starts the analytics service when its scene starts.
class InitTelemetry : public Component {
public:
    void start() override;
};

} // namespace hh
