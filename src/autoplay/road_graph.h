// The road network as a graph for route finding: junctions are nodes, roads are edges. Routes keep to
// the right-hand lane and round their corners at junctions.
#pragma once

#include "autoplay/driving_path.h"
#include "platform/core/math.h"

#include <optional>
#include <vector>

namespace hh {

struct WorldLayout;

class RoadGraph {
public:
    struct Edge {
        int a = 0, b = 0;
        float width = 10.0f;
        bool country = false;
        float length = 0.0f;
    };
    /// Where a point meets the road network: an edge and how far along it (0 at `a`, 1 at `b`).
    struct Spot {
        int edge = -1;
        float t = 0.0f;
        float distance = 0.0f; // from the point to the road's centre line
    };

    explicit RoadGraph(const WorldLayout& world);

    std::optional<Spot> nearest(const Vec3& p) const;
    /// A lane-following line from `from` (facing `heading`) to `to`, or nothing when no road reaches.
    /// The line starts at `from` and ends at the road point nearest `to`, then at `to` itself.
    /// With a `turnRadius` (metres, the tightest circle the vehicle's fixed axle can drive), each right
    /// turn at a junction is an arc at least that wide, begun early enough to end in the new lane: a
    /// long vehicle cannot follow a tighter corner and would run wide across the new street.
    std::optional<std::vector<PathPoint>> route(const Vec3& from, const Vec3& heading, const Vec3& to,
                                                float turnRadius = 0.0f) const;

    /// A line from `from` (facing `heading`) to the middle of road `edge`, ending in the lane it
    /// arrives there in: where a wandering vehicle drives to next. Stopped on a junction instead, it
    /// would block the crossing, and its next line would start at an angle across the road.
    std::optional<std::vector<PathPoint>> routeToRoad(const Vec3& from, const Vec3& heading, int edge, float turnRadius = 0.0f) const;

    /// The way along the road at `at` (a flat unit vector, one way or the other along the road there)
    /// that reaches `target` by the shorter drive: where a vehicle put back on the road should face.
    Vec3 directionToward(const Vec3& at, const Vec3& target) const;

    const std::vector<Vec3>& nodes() const { return m_nodes; }
    const std::vector<Edge>& edges() const { return m_edges; }
    /// A point in the right-hand lane of an edge, travelling from `fromNode` to the other end.
    Vec3 lanePoint(int edge, int fromNode, float distanceFromStart) const;

private:
    /// Nodes from start to goal (empty when unreachable), never leaving the start along `bannedFirstEdge`.
    std::vector<int> shortestNodePath(int startNode, int goalNode, int bannedFirstEdge) const;

    std::vector<Vec3> m_nodes;
    std::vector<Edge> m_edges;
    std::vector<std::vector<int>> m_adjacent; // edges at each node
};

} // namespace hh
