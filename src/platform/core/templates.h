// The template store: named factories ("VehicleTemplates/veh1") that build a tree of scene objects.
// Instantiating one runs the created hooks of its components at once.
#pragma once

#include "platform/core/math.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hh {

class Engine;
class Scene;
class SceneObject;

class Templates {
public:
    using Builder = std::function<SceneObject&(Scene&)>;

    explicit Templates(Engine& engine) : m_engine(engine) {}
    void add(const std::string& name, Builder builder);
    bool has(const std::string& name) const { return m_builders.count(name) > 0; }
    std::vector<std::string> names() const;

    /// Builds the template into the active scene at a world pose, optionally under a parent; logs an
    /// error and returns null for an unknown name.
    SceneObject* instantiate(const std::string& name, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);
    SceneObject* instantiate(const std::string& name) { return instantiate(name, Vec3(0.0f), kIdentityRotation); }

private:
    Engine& m_engine;
    std::map<std::string, Builder> m_builders;
};

} // namespace hh
