/*
 * Keeps a node's layer, active flag and components in step with the engine. An object counts as
 * active when its own flag and those of its ancestors are set; setActive and onHierarchyChanged
 * compare that combined state before and after a change and propagate when it differs.
 */
#include "platform/core/scene_object.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace hh {

SceneObject::SceneObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), m_scene(&scene), m_transform(*this) {}

SceneObject::~SceneObject() = default;

Engine& SceneObject::engine() const { return m_scene->engine(); }

void SceneObject::setLayer(const std::string& layer) {
    m_layer = layer;
    m_layerIndex = engine().layers().index(layer);
    m_transform.notifyObserver();
}

bool SceneObject::activeInHierarchy() const {
    for (const Transform* t = &m_transform; t; t = t->parent()) {
        if (!t->sceneObject().m_activeSelf) return false;
    }
    return true;
}

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active || m_destroyed) return;
    const bool was = activeInHierarchy();
    m_activeSelf = active;
    // Under an inactive parent both values are false, so the flag changes and nothing is
    // propagated.
    if (was != activeInHierarchy()) engine().propagateActivation(*this);
}

void SceneObject::onHierarchyChanged(bool wasActiveInHierarchy) {
    if (m_destroyed) return;
    // A child moved under another scene's object belongs to that scene from now on.
    Transform* parent = m_transform.parent();
    if (parent && &parent->sceneObject().scene() != m_scene) Scene::moveSubtree(*this, parent->sceneObject().scene());
    if (wasActiveInHierarchy != activeInHierarchy()) engine().propagateActivation(*this);
}

void SceneObject::attach(std::unique_ptr<Component> c, const WalkRuns* walk) {
    Component& ref = *c;
    // Set before attached() runs, because the component's own lookups go through m_owner; from the
    // push_back on, the list owns the component.
    ref.m_owner = this;
    ref.m_walk = walk;
    m_components.push_back(std::move(c));
    ref.attached();
    engine().attachComponent(ref);
}

SceneObject* SceneObject::findChild(std::string_view nameOrPath) const {
    Transform* t = m_transform.find(nameOrPath);
    return t ? &t->sceneObject() : nullptr;
}

} // namespace hh
