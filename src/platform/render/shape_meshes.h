// The renderer's shapes, built in code once: each fills the unit cube [-0.5, 0.5]^3 (a plane lies at
// y = 0) and is scaled to a MeshRenderer's size when drawn. Every triangle (a, b, c) has
// cross(b - a, c - a) along its vertex normals: that is the side the renderer keeps when it culls.
#pragma once

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

#include <cstdint>
#include <vector>

namespace hh {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices; // three per triangle
};

inline constexpr int kMeshShapeCount = 8;
/// The round shapes (cylinder, sphere, cone, capsule) come in this many levels of detail, 0 the
/// finest: the coarser ones stand in where the shape is small on screen. The others have one level.
inline constexpr int kDetailLevels = 3;
bool hasDetailLevels(MeshShape shape);

/// Box; cylinder along X; sphere; ramp rising toward +Z with its tall face at z = +0.5; plane facing
/// up; cone with its tip up; flat arrow pointing to +Z; upright capsule (round ends exact when the
/// height is twice the diameter). `detail` picks a round shape's level (a wheel has 24, 12 or 8 segments round).
MeshData buildShapeMesh(MeshShape shape, int detail = 0);

/// The scale that turns a shape's unit mesh into a renderer's `size` (a cylinder's round section
/// takes size.y both ways).
Vec3 shapeScale(MeshShape shape, const Vec3& size);

} // namespace hh
