// The analytics service the game talks to: design events and remote configuration values. The game
// runs offline, so the one implementation keeps everything local (local_analytics.h).
#pragma once

#include "platform/core/engine.h"

#include <functional>
#include <string>
#include <vector>

namespace hh {

class AnalyticsSdk : public EngineSystem {
public:
    using Handler = std::function<void()>;

    virtual void initialize() = 0;
    virtual bool initialized() const = 0;
    /// Records one design event; throws std::runtime_error when it cannot take it.
    virtual void designEvent(const std::string& eventId) = 0;
    /// The remote value of `key` as text, or `fallback` when the configuration has none.
    virtual std::string remoteValue(const std::string& key, const std::string& fallback) const = 0;

    /// Called (on the main thread) whenever new remote values have arrived.
    int subscribeRemoteConfigUpdated(Handler h) {
        m_handlers.push_back({++m_nextId, std::move(h)});
        return m_nextId;
    }
    void unsubscribe(int id) {
        std::erase_if(m_handlers, [&](const auto& e) { return e.first == id; });
    }

protected:
    void notifyRemoteConfigUpdated() {
        const auto handlers = m_handlers;
        for (const auto& [id, h] : handlers) h();
    }

private:
    std::vector<std::pair<int, Handler>> m_handlers;
    int m_nextId = 0;
};

} // namespace hh
