/*
 * Keeps a builder for each build index and owns the loaded scenes plus a persistent one. A Single
 * load unloads the loaded scenes, newest first, then creates the new scene, makes it active and
 * runs its builder. An asynchronous request waits in m_pending until processPendingLoad runs it.
 * Unloading destroys the objects in place and then hands them and the scene to the engine's
 * graveyards, so their memory outlives the call.
 */
#include "platform/core/scene_manager.h"

#include "platform/core/engine.h"

#include <algorithm>

namespace hh {

SceneManager::SceneManager(Engine& engine)
    : m_engine(engine), m_persistent(std::make_unique<Scene>(engine, -1, "DontDestroyOnLoad")) {}

SceneManager::~SceneManager() = default;

void SceneManager::registerScene(int buildIndex, std::string name, Builder builder) {
    // Registering an index again replaces its name and builder.
    m_builders[buildIndex] = {std::move(name), std::move(builder)};
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : m_scenes) out.push_back(s.get());
    return out;
}

std::vector<Scene*> SceneManager::allScenes() const {
    std::vector<Scene*> out = loadedScenes();
    out.push_back(m_persistent.get());
    return out;
}

void SceneManager::unload(Scene& scene) {
    // Systems are told first, while the scene's objects are still in place.
    for (auto& s : m_engine.m_systems) s->sceneUnloading(scene);
    // Roots in reverse creation order; every component is disabled, then destroyed.
    std::vector<SceneObject*> roots = scene.rootObjects();
    scene.m_unloading = true;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) m_engine.destroyNow(**it);
    // Objects made while it unloaded (by an onDestroy) go with it; by index, as the list may grow.
    for (size_t i = 0; i < scene.m_objects.size(); ++i) {
        // Skips objects already destroyed along with their roots.
        if (!scene.m_objects[i]->isDestroyed()) m_engine.destroyNow(*scene.m_objects[i]);
    }
    for (auto& o : scene.m_objects) m_engine.m_graveyard.push_back(std::move(o));
    scene.m_objects.clear();
    scene.m_unloading = false;
    scene.m_loaded = false;
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& p) { return p.get() == &scene; });
    if (it != m_scenes.end()) {
        m_engine.m_sceneGraveyard.push_back(std::move(*it));
        m_scenes.erase(it);
    }
    // Falls back to the oldest remaining scene, or null, so m_active does not keep pointing at the
    // unloaded one.
    if (m_active == &scene) m_active = m_scenes.empty() ? nullptr : m_scenes.front().get();
}

Scene* SceneManager::loadScene(int buildIndex, LoadMode mode) {
    auto entry = m_builders.find(buildIndex);
    // Checked before anything is unloaded, so an unknown index leaves the current scenes as they
    // are.
    if (entry == m_builders.end()) {
        m_engine.log().errorf("Scene {} is not registered; the load is ignored", buildIndex);
        return nullptr;
    }
    if (mode == LoadMode::Single) {
        while (!m_scenes.empty()) unload(*m_scenes.back());
    }
    m_scenes.push_back(std::make_unique<Scene>(m_engine, buildIndex, entry->second.name));
    Scene& scene = *m_scenes.back();
    // Set before the builder runs, so activeScene already returns this scene during a Single load.
    // An additive load becomes active only when no scene is.
    if (mode == LoadMode::Single || !m_active) m_active = &scene;
    m_history.push_back(buildIndex);
    {
        Engine::ConstructionScope scope(m_engine);
        entry->second.builder(scene);
    }
    return &scene;
}

// There is one slot, so the last request wins, its mode included.
void SceneManager::loadSceneAsync(int buildIndex, LoadMode mode) { m_pending = Pending{buildIndex, mode}; }

void SceneManager::processPendingLoad() {
    if (!m_pending) return;
    const Pending p = *m_pending;
    // Cleared before loading, so a request made by the builder is kept for the next call and not
    // wiped afterwards.
    m_pending.reset();
    loadScene(p.index, p.mode);
}

void SceneManager::dontDestroyOnLoad(SceneObject& object) {
    // Moving a child alone would leave it in a different scene from its parent.
    if (object.transform().parent()) {
        m_engine.log().warnf("'{}' is not a root object and cannot outlive scene loads", object.name);
        return;
    }
    Scene::moveSubtree(object, *m_persistent);
}

void SceneManager::unloadAll() {
    while (!m_scenes.empty()) unload(*m_scenes.back());
    // The persistent scene goes last and keeps its Scene object; just its contents are destroyed.
    // The roots are collected first, so the loop does not walk the scene's own list during
    // destruction.
    std::vector<SceneObject*> roots = m_persistent->rootObjects();
    for (SceneObject* r : roots) m_engine.destroyNow(*r);
}

} // namespace hh
