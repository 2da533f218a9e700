#include "platform/render/shape_meshes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hh {

namespace {

constexpr float kPi = 3.14159265358979f;

class Builder {
public:
    MeshData mesh;

    std::uint16_t vertex(const Vec3& p, const Vec3& n) {
        mesh.vertices.push_back({p, glm::normalize(n)});
        return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
    }
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    /// A flat polygon given in order around its edge (convex), with one normal.
    void polygon(const std::vector<Vec3>& points, const Vec3& n) {
        std::vector<std::uint16_t> ids;
        for (const Vec3& p : points) ids.push_back(vertex(p, n));
        for (size_t i = 1; i + 1 < ids.size(); ++i) triangle(ids[0], ids[i], ids[i + 1]);
    }

    /// A surface of revolution about Y. Each ring is (y, radius, normal in the profile plane:
    /// radial part, vertical part).
    struct Ring {
        float y, radius, normalRadial, normalY;
    };
    void lathe(const std::vector<Ring>& rings, int segments) {
        const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
        for (const Ring& r : rings) {
            for (int s = 0; s <= segments; ++s) {
                const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
                const float c = std::cos(a), sn = std::sin(a);
                vertex({r.radius * c, r.y, r.radius * sn}, {r.normalRadial * c, r.normalY, r.normalRadial * sn});
            }
        }
        const int row = segments + 1;
        for (size_t i = 0; i + 1 < rings.size(); ++i) {
            for (int s = 0; s < segments; ++s) {
                const auto a = static_cast<std::uint16_t>(base + i * row + s);
                const auto b = static_cast<std::uint16_t>(a + 1);
                const auto c = static_cast<std::uint16_t>(a + row);
                const auto d = static_cast<std::uint16_t>(c + 1);
                triangle(a, b, c);
                triangle(b, d, c);
            }
        }
    }
    /// A flat round cap of radius 0.5 at height y facing up (+1) or down (-1).
    void disc(float y, float facing, int segments) {
        std::vector<Vec3> ring;
        for (int s = 0; s < segments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            ring.push_back({0.5f * std::cos(a), y, 0.5f * std::sin(a)});
        }
        polygon(ring, {0.0f, facing, 0.0f});
    }

    /// Turns every triangle to face along its vertex normals, so that culling keeps the outside.
    void orient() {
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const MeshVertex& a = mesh.vertices[mesh.indices[i]];
            const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
            const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
            const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
        }
    }
    void transform(const glm::mat3& m) {
        const glm::mat3 n = glm::transpose(glm::inverse(m));
        for (MeshVertex& v : mesh.vertices) {
            v.position = m * v.position;
            v.normal = glm::normalize(n * v.normal);
        }
    }
};

void box(Builder& b) {
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            Vec3 n(0.0f);
            n[axis] = side;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            std::vector<Vec3> quad;
            for (auto [su, sv] : std::array<std::pair<float, float>, 4>{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}) {
                Vec3 p = n * h;
                p[u] = su * h;
                p[v] = sv * h;
                quad.push_back(p);
            }
            b.polygon(quad, n);
        }
    }
}

// Segments round a round shape at each level of detail: multiples of four, so that every level
// reaches the unit cube's faces and the shape keeps its size from near to far.
constexpr std::array<int, kDetailLevels> kSegments{24, 12, 8};
constexpr std::array<int, kDetailLevels> kConeSegments{20, 12, 8};

void cylinder(Builder& b, int detail) {
    const int segments = kSegments[static_cast<size_t>(detail)];
    b.lathe({{0.5f, 0.5f, 1.0f, 0.0f}, {-0.5f, 0.5f, 1.0f, 0.0f}}, segments);
    b.disc(0.5f, 1.0f, segments);
    b.disc(-0.5f, -1.0f, segments);
    // Stand the Y axis on X, so that a wheel needs no rotation of its own (a rotation, not a mirror).
    b.transform(glm::mat3(Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)));
}

void sphere(Builder& b, int detail) {
    const int segments = kSegments[static_cast<size_t>(detail)];
    const int ringCount = segments / 2; // an even count keeps a ring on the equator
    std::vector<Builder::Ring> rings;
    for (int i = 0; i <= ringCount; ++i) {
        const float phi = kPi * static_cast<float>(i) / static_cast<float>(ringCount);
        rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::sin(phi), std::cos(phi)});
    }
    b.lathe(rings, segments);
}

void ramp(Builder& b) {
    const float h = 0.5f;
    b.polygon({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0}); // underside
    b.polygon({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});      // tall end
    b.polygon({{-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}}, {0, 1, -1});   // slope
    b.polygon({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}}, {-1, 0, 0});
    b.polygon({{h, -h, -h}, {h, -h, h}, {h, h, h}}, {1, 0, 0});
}

void plane(Builder& b) { b.polygon({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, {0, 1, 0}); }

void cone(Builder& b, int detail) {
    const int segments = kConeSegments[static_cast<size_t>(detail)];
    // Side normal of a cone of radius 0.5 and height 1: (height, radius) across the slope.
    const Vec2 n = glm::normalize(Vec2(1.0f, 0.5f));
    b.lathe({{0.5f, 0.0f, n.x, n.y}, {-0.5f, 0.5f, n.x, n.y}}, segments);
    b.disc(-0.5f, -1.0f, segments);
}

void arrow(Builder& b) {
    // Outline in (x, z), counter-clockwise: a shaft with a head pointing to +Z.
    const std::vector<Vec2> outline{{-0.2f, -0.5f}, {0.2f, -0.5f}, {0.2f, 0.1f}, {0.5f, 0.1f},
                                    {0.0f, 0.5f},   {-0.5f, 0.1f}, {-0.2f, 0.1f}};
    for (float y : {0.5f, -0.5f}) {
        const Vec3 n(0.0f, y * 2.0f, 0.0f);
        auto at = [&](int i) { return Vec3(outline[static_cast<size_t>(i)].x, y, outline[static_cast<size_t>(i)].y); };
        b.polygon({at(0), at(1), at(2), at(6)}, n); // shaft
        b.polygon({at(3), at(4), at(5)}, n);        // head
    }
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
        const Vec2 d = q - p;
        const Vec3 n(d.y, 0.0f, -d.x);
        b.polygon({{p.x, -0.5f, p.y}, {q.x, -0.5f, q.y}, {q.x, 0.5f, q.y}, {p.x, 0.5f, p.y}}, n);
    }
}

void capsule(Builder& b, int detail) {
    // A capsule of diameter 1 and height 2, squeezed into the unit cube.
    const int segments = kConeSegments[static_cast<size_t>(detail)];
    const int halfRings = std::array<int, kDetailLevels>{6, 3, 2}[static_cast<size_t>(detail)];
    std::vector<Builder::Ring> rings;
    for (int half = 0; half < 2; ++half) {
        const float centre = half == 0 ? 0.5f : -0.5f;
        for (int i = 0; i <= halfRings; ++i) {
            const float phi = 0.5f * kPi * (static_cast<float>(i + half * halfRings) / static_cast<float>(halfRings));
            rings.push_back({centre + 0.5f * std::cos(phi), 0.5f * std::sin(phi), std::sin(phi), std::cos(phi)});
        }
    }
    b.lathe(rings, segments);
    b.transform(glm::mat3(Vec3(1, 0, 0), Vec3(0, 0.5f, 0), Vec3(0, 0, 1)));
}

} // namespace

bool hasDetailLevels(MeshShape shape) {
    return shape == MeshShape::Cylinder || shape == MeshShape::Sphere || shape == MeshShape::Cone ||
           shape == MeshShape::Capsule;
}

MeshData buildShapeMesh(MeshShape shape, int detail) {
    detail = hasDetailLevels(shape) ? std::clamp(detail, 0, kDetailLevels - 1) : 0;
    Builder b;
    switch (shape) {
    case MeshShape::Box: box(b); break;
    case MeshShape::Cylinder: cylinder(b, detail); break;
    case MeshShape::Sphere: sphere(b, detail); break;
    case MeshShape::Ramp: ramp(b); break;
    case MeshShape::Plane: plane(b); break;
    case MeshShape::Cone: cone(b, detail); break;
    case MeshShape::Arrow: arrow(b); break;
    case MeshShape::Capsule: capsule(b, detail); break;
    }
    b.orient();
    return std::move(b.mesh);
}

Vec3 shapeScale(MeshShape shape, const Vec3& size) {
    if (shape == MeshShape::Cylinder) return {size.x, size.y, size.y};
    return size;
}

} // namespace hh
