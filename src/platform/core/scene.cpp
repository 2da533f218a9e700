/*
 * Owns a scene's objects in one flat list, while the hierarchy lives in their transforms; a root
 * is an object whose transform has no parent. Creating an object stores it, links it to its parent
 * and then reports it to the engine. Moving a subtree transfers ownership between the lists of two
 * scenes and updates each moved object's scene pointer.
 */
#include "platform/core/scene.h"

#include "platform/core/engine.h"

#include <algorithm>

namespace hh {

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : m_engine(engine), m_buildIndex(buildIndex), m_name(std::move(name)) {}

Scene::~Scene() = default;

SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
    if (parent && parent->isDestroyedOrDying()) {
        // Made and destroyed at once: a child of a destroyed object must not live on, under it or
        // as a root. The object stays readable until the end of the frame.
        m_engine.log().errorf("Object '{}' not created under '{}': that object is destroyed", name, parent->name);
        auto obj = std::make_unique<SceneObject>(*this, std::move(name));
        SceneObject& ref = *obj;
        // The scene takes ownership before the object is destroyed, so the returned reference has
        // an owner behind it. It gets no parent link and is not reported through noteCreated.
        m_objects.push_back(std::move(obj));
        m_engine.destroyImmediate(ref);
        return ref;
    }
    // The parent's scene wins over this one, so a child starts out in the same scene as its
    // parent.
    Scene* owner = parent ? &parent->scene() : this;
    auto obj = std::make_unique<SceneObject>(*owner, std::move(name));
    SceneObject& ref = *obj;
    owner->m_objects.push_back(std::move(obj));
    if (parent) ref.transform().setParent(&parent->transform(), false);
    // Comes after parenting, so the engine is told of an object already in its place in the
    // hierarchy.
    m_engine.noteCreated(ref);
    return ref;
}

std::vector<SceneObject*> Scene::rootObjects() const {
    std::vector<SceneObject*> roots;
    for (const auto& o : m_objects) {
        if (!o->transform().parent()) roots.push_back(o.get());
    }
    return roots;
}

void Scene::moveSubtree(SceneObject& root, Scene& to) {
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Children are queued before the scene check, so they are visited even when this object is
        // already in the target scene.
        for (Transform* c : o->transform().children()) stack.push_back(&c->sceneObject());
        Scene& from = o->scene();
        if (&from == &to) continue;
        auto it = std::find_if(from.m_objects.begin(), from.m_objects.end(), [&](const auto& p) { return p.get() == o; });
        if (it == from.m_objects.end()) continue;
        // Only the owning pointer moves, so the object's address stays the same; the erase then
        // drops the emptied slot.
        to.m_objects.push_back(std::move(*it));
        from.m_objects.erase(it);
        o->m_scene = &to;
    }
}

SceneObject* Scene::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& o : m_objects) {
        if (o->transform().parent() || o->name != rootName) continue;
        if (slash == std::string_view::npos) return o.get();
        // Roots can share a name, so when the rest of the path is not found under one, the search
        // goes on to the next.
        if (Transform* t = o->transform().find(path.substr(slash + 1))) return &t->sceneObject();
    }
    return nullptr;
}

} // namespace hh
