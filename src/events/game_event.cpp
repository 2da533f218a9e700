#include "events/game_event.h"

#include <algorithm>

namespace hh {

void GameEventListener::OnEventRaise::remove(const void* context) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.context == context; });
    if (it != m_entries.end()) m_entries.erase(it);
    refreshSingle();
}

void GameEventListener::OnEventRaise::invokeAll() const {
    const std::vector<Entry> snapshot = m_entries;
    for (const Entry& e : snapshot) e.fn(e.context);
}

GameEventListener::~GameEventListener() {
    // A record that dies while registered (its component destroyed without a disable) must not dangle.
    if (GameEvent* e = Event.get()) {
        while (m_registrations > 0 && e->contains(this)) e->UnregisterListener(this);
    }
}

void GameEventListener::RegisterSelf() {
    m_listening = true;
    if (GameEvent* e = Event.get()) e->RegisterListener(this);
}

void GameEventListener::UnregisterSelf() {
    m_listening = false;
    GameEvent* e = Event.get();
    if (e && e->contains(this)) e->UnregisterListener(this);
}

void GameEventListener::changeEvent(const Ref<GameEvent>& event) {
    if (Event.get() == event.get()) return;
    if (GameEvent* old = Event.get()) {
        while (m_registrations > 0 && old->contains(this)) old->UnregisterListener(this);
    }
    Event.m_event = event;
    // A listening record hears the new event from now on; one that is not waits for RegisterSelf.
    if (m_listening) {
        if (GameEvent* e = Event.get()) e->RegisterListener(this);
    }
}


GameEvent::~GameEvent() {
    for (GameEventListener* l : m_listeners) l->m_registrations = 0;
}

void GameEvent::RegisterListener(GameEventListener* listener) {
    m_listeners.push_back(listener);
    ++listener->m_registrations;
}

void GameEvent::UnregisterListener(GameEventListener* listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end()) return;
    const int removed = static_cast<int>(it - m_listeners.begin());
    m_listeners.erase(it);
    --listener->m_registrations;
    // Records below a walk's position move down by one: move the walk with them, so the record it is
    // serving is not served again and the walk never reads past the end of the list.
    for (int* position : m_walks) {
        if (removed < *position) --*position;
    }
}

bool GameEvent::contains(const GameEventListener* listener) const {
    return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

void GameEvent::Raise() {
    // Newest listener first. A listener registered during the walk is appended above it and waits for
    // the next raise; one removed before its turn is skipped; none is served twice.
    int i = static_cast<int>(m_listeners.size()) - 1;
    if (i < 0) return;
    m_walks.push_back(&i);
    struct Pop {
        std::vector<int*>& walks;
        ~Pop() { walks.pop_back(); }
    } pop{m_walks};
    for (; i >= 0; --i) {
        if (i >= static_cast<int>(m_listeners.size())) continue;
        m_listeners[static_cast<size_t>(i)]->OnEventRaised();
    }
}

} // namespace hh
