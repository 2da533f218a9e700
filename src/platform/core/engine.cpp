#include "platform/core/engine.h"

#include <algorithm>
#include <stdexcept>

namespace hh {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(std::uint64_t seed)
    : m_random(seed), m_scheduler(*this), m_templates(*this), m_scenes(*this) {
    g_current = this;
}

Engine::~Engine() {
    m_scenes.unloadAll();
    processDestroyQueue();
    m_graveyard.clear();
    m_componentGraveyard.clear();
    m_sceneGraveyard.clear();
    // Systems go in reverse order of creation, so later ones may use earlier ones while shutting down.
    while (!m_systems.empty()) m_systems.pop_back();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::hasCurrent() { return g_current != nullptr; }

void Engine::noteCreated(SceneObject& object) {
    if (m_constructionDepth > 0) {
        object.m_awaitingConstruction = true;
        m_constructed.emplace_back(object);
    }
}

void Engine::endConstruction() {
    if (--m_constructionDepth > 0) return;
    // Objects built in the scope come alive in creation order; an object an earlier one deactivated
    // (or destroyed) in its awake stays asleep.
    std::vector<Ref<SceneObject>> built;
    built.swap(m_constructed);
    std::vector<Ref<Component>> added;
    added.swap(m_constructedComponents);
    for (const Ref<SceneObject>& r : built) {
        if (SceneObject* o = r.get()) o->m_awaitingConstruction = false;
    }
    for (const Ref<SceneObject>& r : built) {
        SceneObject* o = r.get();
        if (!o || o->isDestroyed()) continue;
        std::vector<Component*> comps;
        for (const auto& c : o->components()) comps.push_back(c.get());
        for (Component* c : comps) {
            if (o->isDestroyed()) break;
            refreshComponent(*c);
        }
    }
    for (const Ref<Component>& r : added) {
        if (Component* c = r.get()) refreshComponent(*c);
    }
}

void Engine::attachComponent(Component& c) {
    // Inside a construction scope a component added to a live object also waits, so that whatever wires
    // it (an event to hear, a target to follow) is in place before its created hooks run.
    if (m_constructionDepth > 0 && !c.m_owner->m_awaitingConstruction) {
        m_constructedComponents.emplace_back(c);
        return;
    }
    refreshComponent(c);
}

void Engine::refreshComponent(Component& c) {
    if (c.m_destroyed) return;
    SceneObject& o = *c.m_owner;
    // Objects built inside a construction scope come alive when the scope ends.
    if (o.m_awaitingConstruction) return;
    const bool objectActive = !o.isDestroyed() && o.activeInHierarchy() && o.scene().isLoaded();
    if (objectActive && !c.m_awoken) {
        c.m_awoken = true;
        c.awake();
        if (c.m_destroyed) return;
    }
    const bool want = !o.isDestroyed() && o.activeInHierarchy() && c.m_enabled && c.m_awoken;
    if (want && !c.m_live) {
        c.m_live = true;
        countLive(+1);
        if (c.m_started) register_(c);
        else m_pendingStarts.push_back(&c);
        c.onEnable();
    } else if (!want && c.m_live) {
        c.m_live = false;
        countLive(-1);
        unregister_(c);
        c.onDisable();
    }
}

void Engine::propagateActivation(SceneObject& root) {
    const bool active = root.activeInHierarchy();
    std::vector<Component*> comps;
    for (const auto& c : root.components()) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!active) m_scheduler.stopAll(*c); // routines end with their object's activity
        refreshComponent(*c);
    }
    std::vector<Transform*> children = root.transform().children();
    for (Transform* ch : children) {
        SceneObject& child = ch->sceneObject();
        // A child that is inactive itself does not change with its parent.
        if (child.activeSelf() && !child.isDestroyed()) propagateActivation(child);
    }
}

std::vector<WalkEntry>& Engine::walkList(int hook) {
    return hook == 0 ? m_updaters : (hook == 1 ? m_fixedUpdaters : m_lateUpdaters);
}

bool& Engine::walkDirty(int hook) { return hook == 0 ? m_updatersDirty : (hook == 1 ? m_fixedDirty : m_lateDirty); }

void Engine::register_(Component& c) {
    if (!c.m_walk) return;
    const WalkRun runs[3] = {c.m_walk->update, c.m_walk->fixedUpdate, c.m_walk->lateUpdate};
    for (int hook = 0; hook < 3; ++hook) {
        int& slot = c.m_slots[hook];
        if (!runs[hook] || slot >= 0) continue;
        std::vector<WalkEntry>& list = walkList(hook);
        // Back into the slot it left when no compaction has happened since: a component disabled and
        // enabled again during a walk keeps its turn in that walk, and its place in the order.
        if (slot <= -2 && c.m_vacatedEpoch == m_walkEpoch) {
            const auto v = static_cast<size_t>(-2 - slot);
            if (v < list.size() && !list[v].component && list[v].run == runs[hook]) {
                list[v].component = &c;
                slot = static_cast<int>(v);
                continue;
            }
        }
        slot = static_cast<int>(list.size());
        list.push_back({&c, runs[hook]});
    }
}

void Engine::unregister_(Component& c) {
    for (int hook = 0; hook < 3; ++hook) {
        int& slot = c.m_slots[hook];
        if (slot < 0) continue;
        walkList(hook)[static_cast<size_t>(slot)].component = nullptr;
        slot = -2 - slot;
        c.m_vacatedEpoch = m_walkEpoch;
        walkDirty(hook) = true;
    }
    std::replace(m_pendingStarts.begin(), m_pendingStarts.end(), &c, static_cast<Component*>(nullptr));
}

void Engine::compact(int hook) {
    bool& dirty = walkDirty(hook);
    if (!dirty) return;
    dirty = false;
    ++m_walkEpoch; // every slot a component left is gone now
    std::vector<WalkEntry>& list = walkList(hook);
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r].component) continue;
        list[w] = list[r];
        list[w].component->m_slots[hook] = static_cast<int>(w);
        ++w;
    }
    list.resize(w);
}

void Engine::runList(int hook) {
    compact(hook);
    std::vector<WalkEntry>& list = walkList(hook);
    // Components enabled during the walk are appended and wait for the next walk. Each run of
    // neighbouring components of one type goes through that type's own function.
    const size_t n = list.size();
    size_t i = 0;
    while (i < n) i = list[i].run(list, i, n);
}

void Engine::runPendingStarts() {
    // Starts may enable more components; keep going until none is waiting.
    while (!m_pendingStarts.empty()) {
        std::vector<Component*> batch;
        batch.swap(m_pendingStarts);
        for (Component* c : batch) {
            if (!c || !c->m_live || c->m_started || c->m_destroyed) continue;
            c->m_started = true;
            c->start();
            if (c->m_live && !c->m_destroyed) register_(*c);
        }
    }
}

void Engine::runFrame(float unscaledDt) {
    Time& t = m_time;
    t.m_unscaledDeltaTime = unscaledDt;
    t.m_deltaTime = unscaledDt * t.m_timeScale;
    t.m_time += t.m_deltaTime;
    t.m_unscaledTime += unscaledDt;
    ++t.m_frameCount;

    runPendingStarts();

    t.m_fixedAccumulator += t.m_deltaTime;
    constexpr double eps = 1e-7;
    while (t.m_fixedAccumulator + eps >= Time::kFixedDeltaTime) {
        t.m_fixedAccumulator -= Time::kFixedDeltaTime;
        ++t.m_physicsSteps;
        t.m_inFixedStep = true;
        runList(1);
        for (auto& s : m_systems) s->fixedStep(Time::kFixedDeltaTime);
        m_scheduler.tickPhysicsStep();
        t.m_inFixedStep = false;
        runPendingStarts();
    }

    runPendingStarts();
    for (auto& s : m_systems) s->frameStart();
    runList(0);
    m_scheduler.tickFrame();
    for (auto& s : m_systems) s->frameUpdate();
    runList(2);
    for (auto& s : m_systems) s->lateFrame();

    processDestroyQueue();
    m_scenes.processPendingLoad();
    processDestroyQueue();
    for (auto& s : m_systems) s->endOfFrame();
    m_input.endFrame();

    m_graveyard.clear();
    m_componentGraveyard.clear();
    m_sceneGraveyard.clear();
}

void Engine::destroy(SceneObject& object, double delay) {
    if (object.isDestroyed()) return;
    if (delay > 0.0) {
        m_scheduler.destroyLater(object, delay);
        return;
    }
    if (object.m_destroyQueued) return;
    object.m_destroyQueued = true;
    m_destroyQueue.emplace_back(object);
}

void Engine::destroy(Component& component) {
    if (component.m_destroyed) return;
    m_componentDestroyQueue.emplace_back(component);
}

void Engine::destroyImmediate(SceneObject& object) { destroyNow(object); }

void Engine::processDestroyQueue() {
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        std::vector<Ref<SceneObject>> objects;
        objects.swap(m_destroyQueue);
        for (const auto& r : objects) {
            if (SceneObject* o = r.get()) destroyNow(*o);
        }
        std::vector<Ref<Component>> comps;
        comps.swap(m_componentDestroyQueue);
        for (const auto& r : comps) {
            if (Component* c = r.get()) destroyComponentNow(*c);
        }
    }
}

void Engine::destroyComponentNow(Component& c) {
    if (c.m_destroyed) return;
    if (c.m_live) {
        c.m_live = false;
        countLive(-1);
        unregister_(c);
        c.onDisable();
    }
    c.m_destroyed = true;
    m_scheduler.forget(c);
    if (c.m_awoken) c.onDestroy();
    c.markDead(); // its handles read empty from now on, not only once its memory goes
    SceneObject& o = *c.m_owner;
    auto it = std::find_if(o.m_components.begin(), o.m_components.end(),
                           [&](const auto& p) { return p.get() == &c; });
    if (it != o.m_components.end()) {
        m_componentGraveyard.push_back(std::move(*it));
        o.m_components.erase(it);
    }
}

void Engine::destroyNow(SceneObject& object) {
    if (object.isDestroyed() || object.m_dying) return;
    object.m_dying = true; // from here on nothing can be parented to it
    // Children first, so that every component sees its parents still in place while it shuts down;
    // newest first, as a scene's roots go.
    std::vector<Transform*> children = object.transform().children();
    for (auto ch = children.rbegin(); ch != children.rend(); ++ch) destroyNow((*ch)->sceneObject());

    std::vector<Component*> comps;
    for (const auto& c : object.components()) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->m_live) {
            c->m_live = false;
            countLive(-1);
            unregister_(*c);
            c->onDisable();
        }
    }
    object.m_destroyed = true;
    for (Component* c : comps) {
        if (c->m_destroyed) continue;
        c->m_destroyed = true;
        m_scheduler.forget(*c);
        if (c->m_awoken) c->onDestroy();
        c->markDead();
    }
    object.transform().detachFromParent();
    object.transform().releaseChildren();
    object.markDead();

    // From the back: a scene unloads newest first and children go before their parent, so the object
    // is at or near the end and unloading a scene stays linear in its size.
    if (object.scene().m_unloading) return;
    auto& objs = object.scene().m_objects;
    auto it = std::find_if(objs.rbegin(), objs.rend(), [&](const auto& p) { return p.get() == &object; });
    if (it != objs.rend()) {
        m_graveyard.push_back(std::move(*it));
        objs.erase(std::next(it).base());
    }
}

SceneObject* Engine::findWithTag(const std::string& tag) const {
    for (Scene* s : m_scenes.allScenes()) {
        for (const auto& o : s->objects()) {
            if (!o->isDestroyed() && o->tag == tag && o->activeInHierarchy()) return o.get();
        }
    }
    return nullptr;
}

SceneObject* Engine::findObject(const std::string& name) const {
    for (Scene* s : m_scenes.allScenes()) {
        for (const auto& o : s->objects()) {
            if (!o->isDestroyed() && o->name == name && o->activeInHierarchy()) return o.get();
        }
    }
    return nullptr;
}

} // namespace hh
