#include "platform/paths/path_node.h"

#include "platform/core/scene_object.h"

namespace hh {

const std::string& PathNode::name() const { return sceneObject().name; }

void PathNode::connect(SplinePath& spline, int pointIndex) {
    m_connections.push_back({Ref<SplinePath>(spline), pointIndex});
    spline.addNode(*this, pointIndex);
}

} // namespace hh
