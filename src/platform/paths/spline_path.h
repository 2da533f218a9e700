// SplinePath: a smooth curve through control points (centripetal Catmull-Rom, so it neither loops nor
// overshoots at tight points), measured by arc length: a percent of the path is a share of its length,
// so a follower's speed is in metres per second. Control points are in world space.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <vector>

namespace hh {

class PathNode;

class SplinePath : public Component {
public:
    /// Replaces the control points (at least two) and measures the curve again.
    void setPoints(std::vector<Vec3> points);
    const std::vector<Vec3>& points() const { return m_points; }
    int pointCount() const { return static_cast<int>(m_points.size()); }

    float length() const { return m_length; }
    /// The point at `percent` (0 to 1) of the length.
    Vec3 evaluate(double percent) const;
    /// The point at `percent`, and the unit direction of travel there (one look-up for both). `hint`,
    /// when given, is where the last look-up of a caller moving along the curve landed (-1 at first).
    Vec3 evaluate(double percent, Vec3* direction, int* hint = nullptr) const;
    /// The unit direction of travel (forwards) at `percent`.
    Vec3 direction(double percent) const;
    /// The percent at which control point `index` lies.
    double percentOfPoint(int index) const;
    /// Metres along the curve between two percents (never negative).
    float lengthBetween(double from, double to) const;
    /// The forward direction at control point `index`.
    Vec3 forwardAtPoint(int index) const { return direction(percentOfPoint(index)); }
    /// The percent reached by moving `distance` metres from `from`, forwards (+1) or backwards (-1),
    /// held at the ends.
    double travel(double from, float distance, int direction) const;

    /// Junctions on this path, by control point index (kept sorted by percent).
    struct NodeAt {
        Ref<PathNode> node;
        int pointIndex = 0;
        double percent = 0.0;
    };
    const std::vector<NodeAt>& nodes() const { return m_nodes; }
    void addNode(PathNode& node, int pointIndex);

private:
    void measure();
    /// Index of the sample at or before `distance` metres (searched for near `hint`, which it updates).
    int sampleAt(float distance, int* hint = nullptr) const;

    static constexpr int kSamplesPerSegment = 16;
    std::vector<Vec3> m_points;
    std::vector<Vec3> m_samples;     // positions along the curve
    std::vector<Vec3> m_directions;  // unit direction from each sample to the next
    std::vector<float> m_distances;  // arc length at each sample
    float m_length = 0.0f;
    std::vector<NodeAt> m_nodes;
};

} // namespace hh
