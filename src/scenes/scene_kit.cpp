/*
 * Creates scene objects from short descriptions. Callers get a material by name, pass it to
 * shapeObject with a ShapeSpec, and use marker for empty parents that carry a pose. Materials are
 * shared, so changing one alters every object drawn with it.
 */
#include "scenes/scene_kit.h"

#include "platform/core/engine.h"
#include "platform/physics/collider.h"

namespace hh {

Material& material(Engine& engine, const std::string& name, const Vec3& color, const Vec3& emission, float alpha) {
    // Checked before get(), which leaves a material under this name; later calls get it back with
    // their colour, emission and alpha ignored.
    const bool fresh = engine.assets().find<Material>(name) == nullptr;
    Material& m = engine.assets().get<Material>(name);
    if (fresh) {
        m.color = Vec4(color, alpha);
        m.emission = emission;
        m.transparent = alpha < 1.0f;
    }
    return m;
}

SceneObject& shapeObject(Scene& scene, const std::string& name, SceneObject* parent, const ShapeSpec& spec, Material& mat) {
    SceneObject& o = scene.createObject(name, parent);
    o.transform().setLocalPosition(spec.position);
    if (spec.yaw != 0.0f) o.transform().setLocalRotation(eulerToQuat({0.0f, spec.yaw, 0.0f}));
    auto& r = o.addComponent<MeshRenderer>();
    r.shape = spec.shape;
    r.size = spec.size;
    r.sharedMaterial = &mat;
    r.castShadows = spec.castShadows;
    if (spec.solid != Solid::None) {
        // A box whatever the drawn shape, so cones and cylinders collide at their corners too.
        auto& c = o.addComponent<BoxCollider>(spec.size);
        c.isTrigger = spec.solid == Solid::Trigger;
    }
    return o;
}

SceneObject& marker(Scene& scene, const std::string& name, SceneObject* parent, const Vec3& position, float yaw) {
    SceneObject& o = scene.createObject(name, parent);
    o.transform().setLocalPosition(position);
    o.transform().setLocalRotation(eulerToQuat({0.0f, yaw, 0.0f}));
    return o;
}

} // namespace hh
