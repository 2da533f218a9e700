// The shapes the renderer draws: closed where they should be, facing outward (or culling would show
// their insides), inside the unit cube that MeshRenderer::size scales, and of the right volume.
#include "platform/render/shape_meshes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace hh {
namespace {

constexpr float kPi = 3.14159265f;

struct ShapeCase {
    MeshShape shape;
    const char* name;
    float volume;    // of the unit shape; 0 for the open plane
    // In a convex shape the centroid lies behind each face, which the inward test relies on. The
    // arrow has a notch, so that test skips it.
    bool convex;
};

// Round shapes have radius 0.5: the cylinder holds pi / 4 = 0.785, the cone a third of that, and
// the ball 4/3 * pi * 0.125 = pi / 6 = 0.524.
const ShapeCase kShapes[] = {
    {MeshShape::Box, "box", 1.0f, true},
    {MeshShape::Cylinder, "cylinder", kPi * 0.25f, true},
    {MeshShape::Sphere, "sphere", kPi / 6.0f, true},
    {MeshShape::Ramp, "ramp", 0.5f, true},
    {MeshShape::Plane, "plane", 0.0f, true},
    {MeshShape::Cone, "cone", kPi / 12.0f, true},
    {MeshShape::Arrow, "arrow", 0.44f, false},
    // Diameter 1 and height 2 (a cylinder of 1 and two half balls), squeezed to height 1.
    {MeshShape::Capsule, "capsule", (kPi * 0.25f + kPi / 6.0f) * 0.5f, true},
};

TEST(ShapeMeshes, EveryShapeIsWoundOutwardClosedAndOfTheRightSizeAtEveryLevelOfDetail) {
    for (const ShapeCase& c : kShapes) {
      // Holds the previous level's count and is first read at level 1, so the starting zero is not
      // compared with anything.
      size_t finerTriangles = 0;
      for (int detail = 0; detail < kDetailLevels; ++detail) {
        SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(detail));
        const MeshData mesh = buildShapeMesh(c.shape, detail);
        ASSERT_FALSE(mesh.indices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);

        Vec3 lo(1e9f), hi(-1e9f), centroid(0.0f);
        for (const MeshVertex& v : mesh.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            centroid += v.position / static_cast<float>(mesh.vertices.size());
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        // The plane lies flat at y = 0, so its bounds have no height.
        const Vec3 expectLo = c.shape == MeshShape::Plane ? Vec3(-0.5f, 0.0f, -0.5f) : Vec3(-0.5f);
        const Vec3 expectHi = c.shape == MeshShape::Plane ? Vec3(0.5f, 0.0f, 0.5f) : Vec3(0.5f);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(lo[a], expectLo[a], 1e-4f) << "fills the unit cube, axis " << a;
            EXPECT_NEAR(hi[a], expectHi[a], 1e-4f) << "fills the unit cube, axis " << a;
        }

        Vec3 areaNormal(0.0f);
        float volume = 0.0f;
        int misWound = 0, inward = 0;
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            const MeshVertex& a = mesh.vertices[mesh.indices[i]];
            const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
            const MeshVertex& d = mesh.vertices[mesh.indices[i + 2]];
            // The cross product points where the winding says the face looks, and its length is
            // twice the triangle's area.
            const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            if (glm::length(face) < 1e-7f) continue; // the point of a cone or a pole of a ball
            // The three normals are added because a smooth shape's corners each lean their own
            // way, while their sum follows the face.
            if (glm::dot(face, a.normal + b.normal + d.normal) <= 0.0f) ++misWound;
            const Vec3 mid = (a.position + b.position + d.position) / 3.0f;
            if (c.convex && glm::dot(face, mid - centroid) < -1e-6f) ++inward;
            areaNormal += face * 0.5f;
            // This is the signed volume of the tetrahedron from the origin to the triangle. Over a
            // closed surface wound outward the sum is the enclosed volume.
            volume += glm::dot(a.position, glm::cross(b.position, d.position)) / 6.0f;
        }
        EXPECT_EQ(misWound, 0) << "triangles wound against their normals vanish when culled";
        EXPECT_EQ(inward, 0) << "faces turned toward the inside";
        if (c.volume > 0.0f) {
            // Area vectors of a closed surface cancel out; a missing triangle would leave its own
            // vector behind.
            EXPECT_LT(glm::length(areaNormal), 1e-3f) << "a closed surface has no hole";
            // The coarser a round shape, the more its flat facets cut off.
            const float share = std::array{0.04f, 0.12f, 0.3f}[static_cast<size_t>(detail)];
            // Flat facets between points on a round surface cut inside it, so the volume may fall
            // short but not exceed the ideal beyond rounding.
            EXPECT_LE(volume, c.volume * 1.001f);
            EXPECT_NEAR(volume, c.volume, c.volume * share);
        } else {
            EXPECT_NEAR(areaNormal.y, 1.0f, 1e-4f) << "one square metre facing up";
        }
        const size_t triangles = mesh.indices.size() / 3;
        if (detail > 0) {
            // Each level must have under three quarters of the finer one's triangles: after 100,
            // at most 74.
            if (hasDetailLevels(c.shape)) EXPECT_LT(triangles * 4, finerTriangles * 3) << "far fewer than the finer level";
            else EXPECT_EQ(triangles, finerTriangles) << "one level for a shape of flat faces";
        }
        finerTriangles = triangles;
      }
    }
}

TEST(ShapeMeshes, AWheelsRoundSectionTakesItsDiameterBothWays) {
    // The second component, 1.1, is used again as the third and the 9.0 is dropped, while a box
    // keeps all three.
    EXPECT_EQ(shapeScale(MeshShape::Cylinder, {0.4f, 1.1f, 9.0f}), Vec3(0.4f, 1.1f, 1.1f));
    EXPECT_EQ(shapeScale(MeshShape::Box, {2.5f, 3.0f, 12.0f}), Vec3(2.5f, 3.0f, 12.0f));
}

}  // namespace
}  // namespace hh
