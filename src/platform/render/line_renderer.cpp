/*
 * Stretches the object's mesh between two world points by moving, turning and resizing it in one
 * step, which runs when a point is set or the component is enabled, so a changed width shows only
 * then.
 */
#include "platform/render/line_renderer.h"

#include "platform/core/scene_object.h"
#include "platform/render/mesh_renderer.h"

#include <cmath>

namespace hh {

void LineRenderer::awake() { m_mesh = getComponent<MeshRenderer>(); }

void LineRenderer::onEnable() {
    if (m_mesh) m_mesh->visible = true;
    refresh();
}

void LineRenderer::onDisable() {
    if (m_mesh) m_mesh->visible = false;
}

void LineRenderer::setPosition(int index, const Vec3& worldPoint) {
    if (index != 0 && index != 1) return;
    m_points[index] = worldPoint;
    refresh();
}

void LineRenderer::refresh() {
    const Vec3 span = m_points[1] - m_points[0];
    const float length = glm::length(span);
    transform().setPosition((m_points[0] + m_points[1]) * 0.5f);
    // Points under 0.1 mm apart give no usable direction, so the last rotation stays.
    if (length > 1e-4f) {
        // Straight up or down the forward axis cannot look along the vertical with up as up.
        const bool vertical = std::abs(span.y) > 0.999f * length;
        transform().lookAt(m_points[1], vertical ? kForward : kUp);
    }
    if (m_mesh) m_mesh->size = {width, width, length};
}

} // namespace hh
