// Small helpers for building scene content in code: named shared materials, and objects with a shape
// to draw and, when asked, a collider of the same size.
#pragma once

#include "platform/core/scene.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

#include <string>

namespace hh {

class Engine;

/// The shared material of this name; its colour and glow are set the first time it is asked for.
Material& material(Engine& engine, const std::string& name, const Vec3& color, const Vec3& emission = Vec3(0.0f),
                   float alpha = 1.0f);

enum class Solid { None, Static, Trigger };

struct ShapeSpec {
    MeshShape shape = MeshShape::Box;
    Vec3 size{1.0f};
    Vec3 position{0.0f};   // local to the parent
    float yaw = 0.0f;      // degrees about the vertical
    Solid solid = Solid::None;
    bool castShadows = true;
};

/// An object drawing one shape with `mat`; with a box (or trigger) collider of the shape's size.
SceneObject& shapeObject(Scene& scene, const std::string& name, SceneObject* parent, const ShapeSpec& spec, Material& mat);

/// An empty object at a pose, optionally under a parent.
SceneObject& marker(Scene& scene, const std::string& name, SceneObject* parent, const Vec3& position, float yaw = 0.0f);

} // namespace hh
