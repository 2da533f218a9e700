// PathNode: a junction joining points of several splines. A follower passing one of those points
// reports the node, and the traffic on it may switch to another of the node's connections.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/paths/spline_path.h"

#include <string>
#include <vector>

namespace hh {

class PathNode : public Component {
public:
    struct Connection {
        Ref<SplinePath> spline;
        int pointIndex = 0;
        bool operator==(const Connection& o) const { return spline == o.spline && pointIndex == o.pointIndex; }
    };

    const std::string& name() const;
    const std::vector<Connection>& connections() const { return m_connections; }
    /// The first connection joining control point `pointIndex` of `spline`; connections().size() when none.
    size_t indexOf(const SplinePath* spline, int pointIndex) const;
    /// Joins control point `pointIndex` of `spline` to this node (and tells the spline).
    void connect(SplinePath& spline, int pointIndex);

private:
    std::vector<Connection> m_connections;
};

} // namespace hh
