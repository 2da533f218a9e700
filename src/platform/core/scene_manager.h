// Scenes by build index: each index has a builder; loading replaces the current scene (at once, or at
// the end of the frame for an asynchronous load) or adds one on top. Objects marked to survive loads
// live in a scene of their own.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hh {

class Engine;
class Scene;
class SceneObject;

enum class LoadMode { Single, Additive };

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void registerScene(int buildIndex, std::string name, Builder builder);
    bool hasScene(int buildIndex) const { return m_builders.count(buildIndex) > 0; }

    /// Loads at once; returns null (and logs) for an index with no scene.
    Scene* loadScene(int buildIndex, LoadMode mode = LoadMode::Single);
    /// Loads at the end of the current frame. A later request in the same frame replaces an earlier one.
    void loadSceneAsync(int buildIndex, LoadMode mode = LoadMode::Single);
    bool loadPending() const { return m_pending.has_value(); }

    /// The scene new objects and templates go to: the last one loaded with LoadMode::Single.
    Scene* activeScene() const { return m_active; }
    /// Loaded scenes in load order, without the scene of surviving objects.
    std::vector<Scene*> loadedScenes() const;
    /// Every scene, the surviving objects' scene included (last).
    std::vector<Scene*> allScenes() const;
    /// Build indexes in the order they were loaded.
    const std::vector<int>& loadHistory() const { return m_history; }

    /// Moves a root object (and its children) into the scene that outlives every load.
    void dontDestroyOnLoad(SceneObject& object);
    Scene& persistentScene() { return *m_persistent; }

    /// Runs the asynchronous load requested this frame; called by the engine at the end of a frame.
    void processPendingLoad();
    /// Unloads everything (engine shutdown).
    void unloadAll();

private:
    void unload(Scene& scene);

    Engine& m_engine;
    struct Entry {
        std::string name;
        Builder builder;
    };
    std::map<int, Entry> m_builders;
    std::vector<std::unique_ptr<Scene>> m_scenes;
    std::unique_ptr<Scene> m_persistent;
    Scene* m_active = nullptr;
    std::vector<int> m_history;
    struct Pending {
        int index;
        LoadMode mode;
    };
    std::optional<Pending> m_pending;
};

} // namespace hh
