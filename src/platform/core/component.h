// Component: a piece of behaviour on a scene object, called by the engine through its lifecycle hooks.
//
// Hook order: awake (once, the first time its object is active in a loaded scene or right after it is
// instantiated), onEnable, start (once, before its first frame, after every component created with
// its scene), then update / fixedUpdate / lateUpdate every frame and physics step while enabled and
// active, onDisable, onDestroy. Contact hooks arrive from the physics layer.
#pragma once

#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hh {

class SceneObject;
class Transform;
class Engine;
class Collider;
struct Collision;
struct WalkRuns;

using RoutineId = std::uint64_t;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // Components come from the running engine's component pools (see component_memory.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    SceneObject& sceneObject() const { return *m_owner; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    /// Enabled, on an object that is active in the hierarchy, and live in the engine.
    bool isActiveAndEnabled() const { return m_live; }

    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInParent() const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    /// Once, as soon as the component is on its object, active or not, before any lifecycle hook: for
    /// engine systems that keep a list of every component of a kind.
    virtual void attached() {}

    // Lifecycle hooks, called by the engine only.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Contact hooks: `other` is the collider of the other object.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}

    // Delayed calls by method name, in game time. A component registers the names it can be called by;
    // a call by a name it never registered is logged as an error.
    void registerMethod(const std::string& name, std::function<void()> fn);
    bool hasMethod(const std::string& name) const;
    /// Runs the registered method now; logs an error and returns false when there is none.
    bool callMethod(const std::string& name);
    void invoke(const std::string& method, double delaySeconds);
    void invokeRepeating(const std::string& method, double delaySeconds, double repeatSeconds);
    void cancelInvoke();
    void cancelInvoke(const std::string& method);
    bool isInvoking(const std::string& method) const;

    // Timed routines.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    /// A short name for log lines: the object's name and the component's type.
    std::string describe() const;

private:
    friend class SceneObject;
    friend class Engine;

    SceneObject* m_owner = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false;      // onEnable has run and onDisable has not
    bool m_destroyed = false; // onDestroy has run (or is about to)
    // The concrete type's walk functions for the per-frame hooks it overrides (set by addComponent).
    const WalkRuns* m_walk = nullptr;
    // Positions in the engine's update, fixed-update and late-update lists; -1 when not in one, and
    // -2 - slot for the slot it left, kept for it while the lists are not compacted (m_vacatedEpoch).
    int m_slots[3] = {-1, -1, -1};
    std::uint32_t m_vacatedEpoch = 0;
    std::unique_ptr<std::unordered_map<std::string, std::function<void()>>> m_methods;
};

} // namespace hh
