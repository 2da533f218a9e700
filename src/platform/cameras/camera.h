// Camera: a view the renderer draws. The enabled camera of highest depth fills the screen; a camera
// with a smaller viewport (the parking top-down view) is drawn on top of it in that rectangle.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

enum class RenderingPath { Forward, VertexLit };

class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    /// Higher depth is drawn later, over lower ones.
    float depth = 0.0f;
    /// Normalised screen rectangle (x, y from the bottom left, width, height).
    Vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
    Vec3 backgroundColor{0.55f, 0.72f, 0.92f};
    RenderingPath renderingPath = RenderingPath::Forward;

    /// View matrix for the left-handed world (+X right, +Y up, +Z forward).
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
};

} // namespace hh
