// Event assets: one named happening of the game (level cleared, engine started, ...). Any component
// raises it; every enabled listener in any loaded scene hears it, the most recently registered first.
#pragma once

#include "platform/core/assets.h"
#include "platform/core/object.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace hh {

class GameEvent;
class SceneObject;

/// The record a listener component owns; it sits in its event's list while the component is enabled.
class GameEventListener {
public:
    /// The multicast callback run by OnEventRaised; callbacks are tagged by who added them.
    class OnEventRaise {
    public:
        void add(const void* owner, std::function<void()> fn) { m_entries.push_back({owner, std::move(fn)}); }
        void remove(const void* owner);
        void invoke() const;
        int count() const { return static_cast<int>(m_entries.size()); }

    private:
        struct Entry {
            const void* owner;
            std::function<void()> fn;
        };
        std::vector<Entry> m_entries;
    };

    virtual ~GameEventListener();

    /// The event asset this record listens to; set in the scene, not owned.
    Ref<GameEvent> Event;
    OnEventRaise eventRaise;

    virtual void RegisterSelf();
    virtual void UnregisterSelf();
    virtual void OnEventRaised();

private:
    friend class GameEvent;
    int m_registrations = 0;          // how many times the record is in its event's list
    std::uint64_t m_registerSerial = 0; // bumped at every registration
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
    struct WalkEntry {
        GameEventListener* record;
        std::uint64_t serial;
    };
    std::vector<GameEventListener*> m_listeners;
    std::deque<std::vector<WalkEntry>> m_walks; // one buffer per nesting depth of Raise (stable on growth)
    int m_depth = 0;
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
