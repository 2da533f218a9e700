/*
 * Turns a triangle list into a Bullet mesh shape through buffers the collider owns: scaled
 * vertices, int indices and a view over both.
 */
#include "platform/physics/mesh_collider.h"

#include <btBulletCollisionCommon.h>

namespace hh {

MeshCollider::MeshCollider() = default;

MeshCollider::MeshCollider(std::vector<Vec3> meshVertices, std::vector<std::uint32_t> meshIndices)
    : vertices(std::move(meshVertices)), indices(std::move(meshIndices)) {}

MeshCollider::~MeshCollider() = default;

void MeshCollider::setMesh(std::vector<Vec3> meshVertices, std::vector<std::uint32_t> meshIndices) {
    vertices = std::move(meshVertices);
    indices = std::move(meshIndices);
    refresh();
}

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(const Vec3& scale) {
    if (indices.empty() || indices.size() % 3 != 0) return nullptr;
    for (std::uint32_t i : indices) {
        // Bullet does not check indices itself, so one past the end would read outside the scaled
        // vertices.
        if (i >= vertices.size()) return nullptr;
    }
    m_scaled.clear();
    m_scaled.reserve(vertices.size() * 3);
    for (const Vec3& v : vertices) {
        const Vec3 s = v * scale;
        m_scaled.insert(m_scaled.end(), {s.x, s.y, s.z});
    }
    m_triangles.assign(indices.begin(), indices.end());
    m_view = std::make_unique<btTriangleIndexVertexArray>(
        triangleCount(), m_triangles.data(), static_cast<int>(3 * sizeof(int)), static_cast<int>(vertices.size()),
        m_scaled.data(), static_cast<int>(3 * sizeof(float)));
    // The shape keeps a pointer to the view, and the view points into both vectors, so none of the
    // three may change while the shape is in use.
    return std::make_unique<btBvhTriangleMeshShape>(m_view.get(), true);
}

} // namespace hh
