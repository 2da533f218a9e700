/*
 * Cleans up an event name and hands it to the analytics service, while a started flag lives in the
 * engine's run state.
 */
#include "ads/custom_analytics.h"

#include "platform/analytics/analytics_sdk.h"

#include <algorithm>
#include <stdexcept>

namespace hh {

namespace {
struct AnalyticsState {
    bool initiated = false;
};
} // namespace

bool CustomAnalytics::isInitiated() { return engine().runState<AnalyticsState>().initiated; }
void CustomAnalytics::setInitiated(bool v) { engine().runState<AnalyticsState>().initiated = v; }

void CustomAnalytics::eventMessage(const std::string& eventName) {
    Log& log = engine().log();
    try {
        // Thrown into the catch below, so an empty name and a missing service both end as one
        // logged error.
        if (eventName.empty()) throw std::invalid_argument("the event has no name");
        std::string id = eventName;
        // "level 3 started" goes out as "level_3_started"; the caller's string stays unchanged
        // because id is a copy.
        std::replace(id.begin(), id.end(), ' ', '_');
        AnalyticsSdk* sdk = engine().findSystem<AnalyticsSdk>();
        if (!sdk) throw std::runtime_error("no analytics service is running");
        sdk->designEvent(id);
        log.info("Analytics: " + id);
    } catch (const std::exception& e) {
        log.error(std::string("Analytics: Error in Analytics: ") + e.what());
    }
}

void InitTelemetry::start() {
    if (AnalyticsSdk* sdk = engine().findSystem<AnalyticsSdk>()) sdk->initialize();
    CustomAnalytics::setInitiated(true);
}

} // namespace hh
