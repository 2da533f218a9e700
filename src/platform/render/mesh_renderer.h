// MeshRenderer: draws one simple shape built in code (box, cylinder, sphere, ramp, plane, cone, arrow,
// capsule) scaled by `size` in the object's local space, with a material. How each shape sits in its
// box (which way a ramp rises, an arrow points) is in render/shape_meshes.h.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/material.h"

#include <cstdint>

namespace hh {

enum class MeshShape { Box, Cylinder, Sphere, Ramp, Plane, Cone, Arrow, Capsule };

class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    /// Extents in local units: box width (X), height (Y), length (Z); a cylinder's axis is local X
    /// (so wheels need no extra rotation) with diameter size.y and width size.x.
    Vec3 size{1.0f};
    /// Offset of the shape's centre from the object's origin, in local units.
    Vec3 center{0.0f};
    /// The shared material; `material()` falls back to it when the renderer has no copy of its own.
    Ref<Material> sharedMaterial;
    bool castShadows = true;
    /// Drawn by the renderer; an enabled component with visible false draws nothing.
    bool visible = true;

    /// Kept by the renderer from frame to frame, so that a shape standing still need not be drawn into
    /// the sun's shadow map every frame: the world matrix it was last drawn with, the frame that matrix
    /// last changed in (0: never since it was first drawn) and the cached shadow map that holds its
    /// shadow (0: none). A copy starts afresh: a cloned renderer is in no cached map.
    struct DrawnPose {
        Mat4 model{0.0f};
        std::uint64_t changedFrame = 0;
        std::uint64_t cachedIn = 0;
        int shape = -1;
        bool caster = false;
        DrawnPose() = default;
        DrawnPose(const DrawnPose&) {}
        DrawnPose& operator=(const DrawnPose&) { return *this; }
    };
    mutable DrawnPose drawnPose;

    Material* material() const { return m_ownMaterial ? m_ownMaterial.get() : sharedMaterial.get(); }
    /// Gives this renderer a material of its own (a copy of `m`), used instead of the shared one.
    void setOwnMaterial(const Material& m) {
        m_ownMaterial = std::make_unique<Material>();
        m_ownMaterial->name = m.name + " (Instance)";
        m_ownMaterial->color = m.color;
        m_ownMaterial->emission = m.emission;
        m_ownMaterial->transparent = m.transparent;
        m_ownMaterial->stripeSpacing = m.stripeSpacing;
        m_ownMaterial->stripeColor = m.stripeColor;
        m_ownMaterial->facade = m.facade;
    }
    void clearOwnMaterial() { m_ownMaterial.reset(); }
    bool hasOwnMaterial() const { return m_ownMaterial != nullptr; }

private:
    std::unique_ptr<Material> m_ownMaterial;
};

} // namespace hh
