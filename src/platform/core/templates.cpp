/*
 * Maps names to builder functions and runs one to create a tree of objects; adding a name again
 * replaces its builder. Both refusals in instantiate come before the builder runs, so a refused
 * call creates nothing.
 */
#include "platform/core/templates.h"

#include "platform/core/engine.h"

namespace hh {

void Templates::add(const std::string& name, Builder builder) { m_builders[name] = std::move(builder); }

std::vector<std::string> Templates::names() const {
    std::vector<std::string> out;
    for (const auto& [n, b] : m_builders) out.push_back(n);
    return out;
}

SceneObject* Templates::instantiate(const std::string& name, const Vec3& position, const Quat& rotation,
                                    SceneObject* parent) {
    auto it = m_builders.find(name);
    if (it == m_builders.end()) {
        m_engine.log().errorf("Template '{}' does not exist", name);
        return nullptr;
    }
    if (parent && parent->isDestroyedOrDying()) {
        m_engine.log().errorf("Template '{}' not instantiated under '{}': that object is destroyed", name, parent->name);
        return nullptr;
    }
    Scene* scene = parent ? &parent->scene() : m_engine.scenes().activeScene();
    if (!scene) scene = &m_engine.scenes().persistentScene();
    SceneObject* root = nullptr;
    {
        // The scope ends before the return, with the root already parented and posed, so hooks
        // held back during building find it in place.
        Engine::ConstructionScope scope(m_engine);
        root = &it->second(*scene);
        // The world pose is set next, so there is no need to preserve the old one.
        if (parent) root->transform().setParent(&parent->transform(), false);
        root->transform().setPositionAndRotation(position, rotation);
    }
    return root;
}

} // namespace hh
