// MeshCollider: a triangle mesh for road surfaces, ramps and other static ground. Triangle meshes
// cannot be part of a moving body; one under a dynamic RigidBody is left out with a warning.
#pragma once

#include "platform/physics/collider.h"

#include <cstdint>
#include <memory>
#include <vector>

class btTriangleIndexVertexArray;

namespace hh {

class MeshCollider : public Collider {
public:
    MeshCollider();
    MeshCollider(std::vector<Vec3> meshVertices, std::vector<std::uint32_t> meshIndices);
    ~MeshCollider() override;

    /// Vertices in the object's local space and three indices per triangle.
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;

    /// Replaces the mesh and rebuilds the shape.
    void setMesh(std::vector<Vec3> meshVertices, std::vector<std::uint32_t> meshIndices);
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

protected:
    std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;
    bool canMove() const override { return false; }

private:
    // Bullet reads the triangles in place: the scaled copy and its index view live with the shape.
    std::vector<float> m_scaled;
    std::vector<int> m_triangles;
    std::unique_ptr<btTriangleIndexVertexArray> m_view;
};

} // namespace hh
