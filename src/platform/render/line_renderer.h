// LineRenderer: a straight line between two world points, drawn as a thin glowing bar by the
// MeshRenderer on the same object. The object itself is moved to span the points, so it should have
// no parent that scales or turns it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

class MeshRenderer;

class LineRenderer : public Component {
public:
    /// Thickness of the line in metres.
    float width = 0.12f;

    /// Sets point 0 or 1 (other indexes are ignored) and redraws the line between them.
    void setPosition(int index, const Vec3& worldPoint);
    Vec3 position(int index) const { return m_points[index == 1 ? 1 : 0]; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void refresh();
    MeshRenderer* m_mesh = nullptr; // on this object, found once
    Vec3 m_points[2] = {Vec3(0.0f), Vec3(0.0f)};
};

} // namespace hh
