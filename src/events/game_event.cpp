#include "events/game_event.h"

#include <algorithm>

namespace hh {

void GameEventListener::OnEventRaise::remove(const void* owner) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.owner == owner; });
    if (it != m_entries.end()) m_entries.erase(it);
}

void GameEventListener::OnEventRaise::invoke() const {
    if (m_entries.size() == 1) {
        // The common case: one listener component; no copy needed.
        auto fn = m_entries.front().fn;
        fn();
        return;
    }
    const std::vector<Entry> snapshot = m_entries;
    for (const Entry& e : snapshot) e.fn();
}

GameEventListener::~GameEventListener() {
    // A record that dies while registered (its component destroyed without a disable) must not dangle.
    if (GameEvent* e = Event.get()) {
        while (m_registrations > 0 && e->contains(this)) e->UnregisterListener(this);
    }
}

void GameEventListener::RegisterSelf() {
    if (GameEvent* e = Event.get()) e->RegisterListener(this);
}

void GameEventListener::UnregisterSelf() {
    GameEvent* e = Event.get();
    if (e && e->contains(this)) e->UnregisterListener(this);
}

void GameEventListener::OnEventRaised() { eventRaise.invoke(); }

GameEvent::~GameEvent() {
    for (GameEventListener* l : m_listeners) l->m_registrations = 0;
}

void GameEvent::RegisterListener(GameEventListener* listener) {
    m_listeners.push_back(listener);
    ++listener->m_registrations;
    ++listener->m_registerSerial;
}

void GameEvent::UnregisterListener(GameEventListener* listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end()) return;
    m_listeners.erase(it);
    --listener->m_registrations;
}

bool GameEvent::contains(const GameEventListener* listener) const {
    return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

void GameEvent::Raise() {
    // Newest listener first. The walk serves the records that were registered when it began and are
    // still registered, in that order: a listener added meanwhile waits for the next raise, and one
    // removed (or removed and added again) before its turn is skipped, so no record is served twice
    // and no read falls outside the list, whatever the handlers do to it.
    if (m_listeners.empty()) return;
    if (static_cast<int>(m_walks.size()) <= m_depth) m_walks.emplace_back();
    std::vector<WalkEntry>& walk = m_walks[static_cast<size_t>(m_depth)];
    walk.clear();
    for (GameEventListener* l : m_listeners) walk.push_back({l, l->m_registerSerial});
    ++m_depth;
    for (size_t i = walk.size(); i-- > 0;) {
        const WalkEntry e = walk[i];
        if (e.record->m_registrations > 0 && e.record->m_registerSerial == e.serial) e.record->OnEventRaised();
    }
    --m_depth;
}

} // namespace hh
