// Scene: the objects of one loaded scene, built by the builder registered for its build index.
#pragma once

#include "platform/core/scene_object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hh {

class Engine;

class Scene {
public:
    Scene(Engine& engine, int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int buildIndex() const { return m_buildIndex; }
    const std::string& name() const { return m_name; }
    Engine& engine() const { return m_engine; }
    bool isLoaded() const { return m_loaded; }

    /// Creates an empty object, as a child of `parent` when given (local pose zero).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    SceneObject& createObject(std::string name, Transform& parent) { return createObject(std::move(name), &parent.sceneObject()); }

    std::vector<SceneObject*> rootObjects() const;
    /// Every object of the scene in creation order.
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return m_objects; }
    /// A root object by name, or a path from a root ("Canvas/PausePanel").
    SceneObject* find(std::string_view nameOrPath) const;

    /// Moves an object and its descendants into another scene (their owner from then on).
    static void moveSubtree(SceneObject& root, Scene& to);

private:
    friend class Engine;
    friend class SceneManager;
    friend class Transform;

    Engine& m_engine;
    int m_buildIndex;
    std::string m_name;
    bool m_loaded = true;
    bool m_unloading = false; // its objects go to the graveyard all at once at the end
    std::vector<std::unique_ptr<SceneObject>> m_objects;
};

} // namespace hh
