// The engine instance: owns time, the scheduler, scenes, data assets, templates, the log, randomness,
// input and the plug-in systems (physics, tweens, cameras, audio, interface, preferences), and runs
// one frame at a time. Hosts (windowed, headless, tests) create one and call runFrame.
#pragma once

#include "platform/core/assets.h"
#include "platform/core/component_memory.h"
#include "platform/core/input.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/templates.h"
#include "platform/core/time.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hh {

/// A service plugged into the frame loop. Hooks run in the order the systems were added.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Once per physics step, after the components' fixedUpdate (physics steps the world here).
    virtual void fixedStep(float /*dt*/) {}
    /// Before the components' update (a full-screen overlay takes the frame's key presses here).
    virtual void frameStart() {}
    /// After the components' update and the scheduler (tweens advance here).
    virtual void frameUpdate() {}
    /// After the components' lateUpdate (cameras pick their pose here).
    virtual void lateFrame() {}
    /// At the very end of the frame, after destruction and scene loads (preferences commit here).
    virtual void endOfFrame() {}
    /// A scene is about to be unloaded; its components have not been disabled yet.
    virtual void sceneUnloading(Scene& /*scene*/) {}
};

class Engine {
public:
    explicit Engine(std::uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine that is running; there is one at a time.
    static Engine& current();
    static bool hasCurrent();

    Time& time() { return m_time; }
    const Time& time() const { return m_time; }
    Scheduler& scheduler() { return m_scheduler; }
    SceneManager& scenes() { return m_scenes; }
    Assets& assets() { return m_assets; }
    Templates& templates() { return m_templates; }
    Log& log() { return m_log; }
    Random& random() { return m_random; }
    Layers& layers() { return m_layers; }
    Input& input() { return m_input; }
    ComponentMemory& componentMemory() { return m_componentMemory; }

    template <class S, class... Args>
    S& addSystem(Args&&... args) {
        auto owned = std::make_unique<S>(std::forward<Args>(args)...);
        S& s = *owned;
        m_systemIndex[std::type_index(typeid(S))] = owned.get();
        m_systems.push_back(std::move(owned));
        return s;
    }
    /// The system of exactly this type, else the newest one deriving from it (an interface such as the
    /// analytics service).
    template <class S>
    S* findSystem() const {
        auto it = m_systemIndex.find(std::type_index(typeid(S)));
        if (it != m_systemIndex.end()) return static_cast<S*>(it->second);
        for (auto s = m_systems.rbegin(); s != m_systems.rend(); ++s) {
            if (auto* found = dynamic_cast<S*>(s->get())) return found;
        }
        return nullptr;
    }
    template <class S>
    S& system() const {
        S* s = findSystem<S>();
        if (!s) throw std::logic_error(std::string("engine system missing: ") + typeid(S).name());
        return *s;
    }

    /// Runs one frame of `unscaledDt` real seconds.
    void runFrame(float unscaledDt);

    /// Destroys an object (and its children) at the end of this frame, or after `delay` game seconds.
    void destroy(SceneObject& object, double delay = 0.0);
    void destroy(Component& component);
    /// Destroys at once: hooks run now, handles read empty now; memory is freed at the end of the frame.
    void destroyImmediate(SceneObject& object);

    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Scene* s : m_scenes.allScenes()) {
            for (const auto& o : s->objects()) {
                if (o->isDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
                if (T* c = o->getComponent<T>()) return c;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : m_scenes.allScenes()) {
            for (const auto& o : s->objects()) {
                if (o->isDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
                for (T* c : o->getComponents<T>()) out.push_back(c);
            }
        }
        return out;
    }
    /// An active object with this tag.
    SceneObject* findWithTag(const std::string& tag) const;
    /// An active object with this name, in any loaded scene.
    SceneObject* findObject(const std::string& name) const;

    /// State that lives exactly as long as this engine run (the game's few static values: the last ad
    /// placement, whether analytics started). Created on first use.
    template <class T>
    T& runState() {
        auto it = m_runState.find(std::type_index(typeid(T)));
        if (it == m_runState.end())
            it = m_runState.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::make_shared<T>())).first;
        return *static_cast<T*>(it->second.get());
    }

    /// The application asked to quit (back key on the menu's first screen).
    void requestQuit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

    /// While one exists, created hooks of new objects wait until the outermost scope ends.
    class ConstructionScope {
    public:
        explicit ConstructionScope(Engine& e) : m_engine(e) { ++m_engine.m_constructionDepth; }
        ~ConstructionScope() { m_engine.endConstruction(); }
        ConstructionScope(const ConstructionScope&) = delete;
        ConstructionScope& operator=(const ConstructionScope&) = delete;

    private:
        Engine& m_engine;
    };

    // Used by the core classes.
    void noteCreated(SceneObject& object);
    void refreshComponent(Component& c);
    void propagateActivation(SceneObject& root);
    void attachComponent(Component& c);
    int liveComponentCount() const { return m_liveComponents; }
    /// Bumped whenever a component comes alive or stops being live (its object activated, deactivated
    /// or destroyed; it enabled, disabled or destroyed): a list of live components kept by a caller
    /// holds while this stays the same.
    std::uint64_t liveVersion() const { return m_liveVersion; }

private:
    friend class SceneManager;
    void endConstruction();
    void runPendingStarts();
    void register_(Component& c);
    void unregister_(Component& c);
    void destroyNow(SceneObject& object);
    void destroyComponentNow(Component& c);
    void processDestroyQueue();
    // Hook 0 is update, 1 fixedUpdate, 2 lateUpdate.
    std::vector<WalkEntry>& walkList(int hook);
    bool& walkDirty(int hook);
    void runList(int hook);
    void compact(int hook);

    ComponentMemory m_componentMemory; // first: it must outlive every component
    Log m_log;
    Time m_time;
    Random m_random;
    Layers m_layers;
    Input m_input;
    Assets m_assets;
    Scheduler m_scheduler;
    Templates m_templates;
    SceneManager m_scenes;
    std::vector<std::unique_ptr<EngineSystem>> m_systems;
    std::unordered_map<std::type_index, EngineSystem*> m_systemIndex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_runState;

    std::vector<WalkEntry> m_updaters, m_fixedUpdaters, m_lateUpdaters;
    bool m_updatersDirty = false, m_fixedDirty = false, m_lateDirty = false;
    std::uint32_t m_walkEpoch = 0; // bumped by every compaction of a walk list
    std::vector<Component*> m_pendingStarts;
    int m_constructionDepth = 0;
    std::vector<Ref<SceneObject>> m_constructed;
    std::vector<Ref<Component>> m_constructedComponents;
    std::vector<Ref<SceneObject>> m_destroyQueue;
    std::vector<Ref<Component>> m_componentDestroyQueue;
    std::vector<std::unique_ptr<SceneObject>> m_graveyard;
    std::vector<std::unique_ptr<Component>> m_componentGraveyard;
    std::vector<std::unique_ptr<Scene>> m_sceneGraveyard;
    int m_liveComponents = 0;
    std::uint64_t m_liveVersion = 0;
    void countLive(int delta) {
        m_liveComponents += delta;
        ++m_liveVersion;
    }
    bool m_quitRequested = false;
};

/// The running engine, for components and game code.
inline Engine& engine() { return Engine::current(); }

} // namespace hh
