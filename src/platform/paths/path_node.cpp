/*
 * Links spline points to a junction, storing each link on both sides: in the node's own list and
 * in the spline's node list, where passing followers can look it up.
 */
#include "platform/paths/path_node.h"

#include "platform/core/scene_object.h"

namespace hh {

const std::string& PathNode::name() const { return sceneObject().name; }

void PathNode::connect(SplinePath& spline, int pointIndex) {
    m_connections.push_back({Ref<SplinePath>(spline), pointIndex});
    spline.addNode(*this, pointIndex);
}

size_t PathNode::indexOf(const SplinePath* spline, int pointIndex) const {
    for (size_t i = 0; i < m_connections.size(); ++i) {
        if (m_connections[i].spline.get() == spline && m_connections[i].pointIndex == pointIndex) return i;
    }
    return m_connections.size();
}

} // namespace hh
