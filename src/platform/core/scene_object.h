// SceneObject: a named node of a scene with a tag, a layer, an active flag, a Transform and components.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_walk.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hh {

class Scene;
class Engine;

class SceneObject : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene& scene() const { return *m_scene; }
    Engine& engine() const;

    const std::string& layer() const { return m_layer; }
    /// Changes the layer; physics picks the new collision mask up on its next step.
    void setLayer(const std::string& layer);
    int layerIndex() const { return m_layerIndex; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    bool compareTag(std::string_view t) const { return tag == t; } // no string made for a literal
    bool isDestroyed() const { return m_destroyed; }
    /// Destroyed, or being destroyed (its hooks are running): no object can be parented to it.
    bool isDestroyedOrDying() const { return m_destroyed || m_dying; }

    /// Adds a component. On an object that is live in a loaded scene its awake and onEnable run at once;
    /// while a scene or template is being built they run when the building ends.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        attach(std::move(owned), &kWalkRuns<T>);
        return c;
    }

    template <class T>
    T* getComponent() const {
        for (const auto& c : m_components) {
            if (c->m_destroyed) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components) {
            if (c->m_destroyed) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    /// This object first, then its parents.
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &m_transform; t; t = t->parent()) {
            if (T* c = t->sceneObject().getComponent<T>()) return c;
        }
        return nullptr;
    }
    /// This object and its descendants, depth first; inactive ones only when asked.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(*this, includeInactive, out);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        auto all = getComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    /// A child (or descendant by path "a/b") by name.
    SceneObject* findChild(std::string_view nameOrPath) const;

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class SceneManager;

    template <class T>
    static void collectInChildren(const SceneObject& o, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !o.activeInHierarchy()) return;
        for (const auto& c : o.m_components) {
            if (c->m_destroyed) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (const Transform* ch : o.m_transform.children()) collectInChildren<T>(ch->sceneObject(), includeInactive, out);
    }

    void attach(std::unique_ptr<Component> c, const WalkRuns* walk);
    void onHierarchyChanged(bool wasActiveInHierarchy);

    Scene* m_scene;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    std::string m_layer = "Default";
    int m_layerIndex = 0;
    bool m_activeSelf = true;
    bool m_destroyed = false;
    bool m_destroyQueued = false;
    bool m_dying = false; // its destruction has begun
    bool m_awaitingConstruction = false; // built inside a construction scope that has not ended
};

template <class T>
T* Component::getComponent() const { return m_owner->getComponent<T>(); }
template <class T>
T* Component::getComponentInParent() const { return m_owner->getComponentInParent<T>(); }
template <class T>
std::vector<T*> Component::getComponentsInChildren(bool includeInactive) const {
    return m_owner->getComponentsInChildren<T>(includeInactive);
}

} // namespace hh
