// Event assets: one named happening of the game (level cleared, engine started, ...). Any component
// raises it; every enabled listener in any loaded scene hears it, the most recently registered first.
#pragma once

#include "platform/core/assets.h"
#include "platform/core/object.h"

#include <cstdint>
#include <vector>

namespace hh {

class GameEvent;
class SceneObject;

/// The record a listener component owns; it sits in its event's list while the component is enabled.
class GameEventListener final {
public:
    /// The multicast callback run by OnEventRaised. Entries are plain function pointers with a context,
    /// so a walk can copy them cheaply and a callback may remove itself while it runs.
    class OnEventRaise {
    public:
        using Fn = void (*)(void* context);
        void add(void* context, Fn fn) {
            m_entries.push_back({context, fn});
            refreshSingle();
        }
        /// Removes the first entry added with this context.
        void remove(const void* context);
        void invoke() const {
            if (m_single.fn) {
                // The common case, one listener component: a copy of the entry is all the safety it
                // needs, and it sits in the record itself, one load from the walk.
                const Entry e = m_single;
                e.fn(e.context);
                return;
            }
            if (!m_entries.empty()) invokeAll();
        }
        int count() const { return static_cast<int>(m_entries.size()); }

    private:
        void invokeAll() const;
        struct Entry {
            void* context = nullptr;
            Fn fn = nullptr;
        };
        void refreshSingle() { m_single = m_entries.size() == 1 ? m_entries.front() : Entry{}; }
        std::vector<Entry> m_entries;
        Entry m_single; // the only entry, when there is exactly one
    };

    /// The event the record listens to. Assigning another one while the record is registered moves it
    /// to the new event's list, so it never stays behind in the old one.
    class EventField {
    public:
        explicit EventField(GameEventListener& owner) : m_owner(owner) {}
        EventField(const EventField&) = delete;
        EventField& operator=(const EventField& other) { return *this = other.m_event; }
        EventField& operator=(const Ref<GameEvent>& event) {
            m_owner.changeEvent(event);
            return *this;
        }
        EventField& operator=(GameEvent* event) { return *this = Ref<GameEvent>(event); }
        GameEvent* get() const { return m_event.get(); }
        GameEvent* operator->() const { return m_event.operator->(); }
        explicit operator bool() const { return static_cast<bool>(m_event); }
        operator Ref<GameEvent>() const { return m_event; }

    private:
        friend class GameEventListener;
        GameEventListener& m_owner;
        Ref<GameEvent> m_event;
    };

    GameEventListener() = default;
    GameEventListener(const GameEventListener&) = delete;
    GameEventListener& operator=(const GameEventListener&) = delete;
    ~GameEventListener();

    /// The event asset this record listens to; set in the scene, not owned.
    EventField Event{*this};
    OnEventRaise eventRaise;

    virtual void RegisterSelf();
    virtual void UnregisterSelf();
    virtual void OnEventRaised() { eventRaise.invoke(); }

private:
    friend class GameEvent;
    void changeEvent(const Ref<GameEvent>& event);
    int m_registrations = 0; // how many times the record is in its event's list
    bool m_listening = false; // between RegisterSelf and UnregisterSelf: follows a change of event
};

class GameEvent : public DataAsset {
public:
    ~GameEvent() override;

    virtual void Raise();
    void RegisterListener(GameEventListener* listener);
    void UnregisterListener(GameEventListener* listener);
    bool contains(const GameEventListener* listener) const;
    const std::vector<GameEventListener*>& listeners() const { return m_listeners; }

private:
    std::vector<GameEventListener*> m_listeners;
    std::vector<int*> m_walks; // the position of every Raise in progress, innermost last
};

/// An event carrying a scene object, stored by the raiser just before it raises.
class GameEventVSceneObject : public GameEvent {
public:
    Ref<SceneObject> toAssign;
};

/// An event carrying an integer.
class GameEventVInt : public GameEvent {
public:
    std::int32_t toAssign = 0;
};

} // namespace hh
