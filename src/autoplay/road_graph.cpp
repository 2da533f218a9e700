#include "autoplay/road_graph.h"

#include "scenes/content.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace hh {

namespace {
constexpr float kCornerSetback = 9.0f; // where a turn leaves the incoming lane before the junction
constexpr float kBendSetback = 4.0f;   // the same where the road only bends
constexpr float kRightTurnInset = 1.0f;   // metres towards the kerb where a right turn ends
constexpr float kRightTurnSettle = 15.0f; // metres after it by which the line is back in the lane
float flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(b.x - a.x, b.z - a.z)); }
Vec3 rightOf(const Vec3& dir) { return glm::normalize(Vec3(dir.z, 0.0f, -dir.x)); }
} // namespace

RoadGraph::RoadGraph(const WorldLayout& world) {
    for (const RoadNode& n : world.nodes) m_nodes.push_back(n.position);
    m_adjacent.resize(m_nodes.size());
    for (const Road& r : world.roads) {
        Edge e;
        e.a = r.from;
        e.b = r.to;
        e.width = r.width;
        e.country = r.country;
        e.length = flat(m_nodes[static_cast<size_t>(r.from)], m_nodes[static_cast<size_t>(r.to)]);
        m_adjacent[static_cast<size_t>(e.a)].push_back(static_cast<int>(m_edges.size()));
        m_adjacent[static_cast<size_t>(e.b)].push_back(static_cast<int>(m_edges.size()));
        m_edges.push_back(e);
    }
}

std::optional<RoadGraph::Spot> RoadGraph::nearest(const Vec3& p) const {
    std::optional<Spot> best;
    for (size_t i = 0; i < m_edges.size(); ++i) {
        const Vec3& a = m_nodes[static_cast<size_t>(m_edges[i].a)];
        const Vec3& b = m_nodes[static_cast<size_t>(m_edges[i].b)];
        const Vec2 ab(b.x - a.x, b.z - a.z);
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? std::clamp(glm::dot(Vec2(p.x - a.x, p.z - a.z), ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(Vec2(p.x - a.x, p.z - a.z) - ab * t);
        if (!best || d < best->distance) best = Spot{static_cast<int>(i), t, d};
    }
    return best;
}

Vec3 RoadGraph::directionToward(const Vec3& at, const Vec3& target) const {
    const auto spot = nearest(at);
    const Vec3 straight(target.x - at.x, 0.0f, target.z - at.z);
    if (!spot) return glm::length(straight) > 1e-4f ? glm::normalize(straight) : kForward;
    const Edge& e = m_edges[static_cast<size_t>(spot->edge)];
    const Vec3 a = m_nodes[static_cast<size_t>(e.a)];
    const Vec3 b = m_nodes[static_cast<size_t>(e.b)];
    const Vec3 along = glm::normalize(Vec3(b.x - a.x, 0.0f, b.z - a.z));
    // Each way's drive as a route would take it: no turning on the spot.
    const auto drive = [&](const Vec3& heading) {
        const auto line = route(at, heading, target);
        if (!line) return std::numeric_limits<float>::max();
        float length = 0.0f;
        for (size_t i = 1; i < line->size(); ++i) length += flat((*line)[i - 1].position, (*line)[i].position);
        return length;
    };
    const float ahead = drive(along);
    const float behind = drive(-along);
    if (ahead != behind) return ahead < behind ? along : -along;
    return glm::dot(along, straight) >= 0.0f ? along : -along;
}

std::optional<std::vector<PathPoint>> RoadGraph::routeToRoad(const Vec3& from, const Vec3& heading, int edge,
                                                             float turnRadius) const {
    if (edge < 0 || edge >= static_cast<int>(m_edges.size())) return std::nullopt;
    const Edge& e = m_edges[static_cast<size_t>(edge)];
    const Vec3 middle = glm::mix(m_nodes[static_cast<size_t>(e.a)], m_nodes[static_cast<size_t>(e.b)], 0.5f);
    auto line = route(from, heading, middle, turnRadius);
    // The route's last step goes from the lane onto the middle line itself.
    if (line && line->size() > 2) line->pop_back();
    return line;
}

Vec3 RoadGraph::lanePoint(int edge, int fromNode, float distanceFromStart) const {
    const Edge& e = m_edges[static_cast<size_t>(edge)];
    const int toNode = fromNode == e.a ? e.b : e.a;
    const Vec3 a = m_nodes[static_cast<size_t>(fromNode)];
    const Vec3 b = m_nodes[static_cast<size_t>(toNode)];
    const Vec3 dir = glm::normalize(Vec3(b.x - a.x, 0.0f, b.z - a.z));
    return a + dir * distanceFromStart + rightOf(dir) * (e.width * 0.25f);
}

std::vector<int> RoadGraph::shortestNodePath(int startNode, int goalNode, int bannedFirstEdge) const {
    const size_t n = m_nodes.size();
    std::vector<float> dist(n, std::numeric_limits<float>::max());
    std::vector<int> prev(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[static_cast<size_t>(startNode)] = 0.0f;
    open.push({flat(m_nodes[static_cast<size_t>(startNode)], m_nodes[static_cast<size_t>(goalNode)]), startNode});
    while (!open.empty()) {
        const int u = open.top().second;
        open.pop();
        if (u == goalNode) break;
        for (int ei : m_adjacent[static_cast<size_t>(u)]) {
            if (u == startNode && ei == bannedFirstEdge) continue;
            const Edge& e = m_edges[static_cast<size_t>(ei)];
            const int v = e.a == u ? e.b : e.a;
            const float nd = dist[static_cast<size_t>(u)] + e.length;
            if (nd < dist[static_cast<size_t>(v)]) {
                dist[static_cast<size_t>(v)] = nd;
                prev[static_cast<size_t>(v)] = u;
                open.push({nd + flat(m_nodes[static_cast<size_t>(v)], m_nodes[static_cast<size_t>(goalNode)]), v});
            }
        }
    }
    std::vector<int> path;
    if (startNode != goalNode && prev[static_cast<size_t>(goalNode)] < 0) return path;
    for (int v = goalNode; v >= 0; v = prev[static_cast<size_t>(v)]) {
        path.push_back(v);
        if (v == startNode) break;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

std::optional<std::vector<PathPoint>> RoadGraph::route(const Vec3& from, const Vec3& heading, const Vec3& to,
                                                       float turnRadius) const {
    const auto s = nearest(from);
    const auto g = nearest(to);
    if (!s || !g) return std::nullopt;
    const Edge& se = m_edges[static_cast<size_t>(s->edge)];
    const Edge& ge = m_edges[static_cast<size_t>(g->edge)];

    // Leave the start road towards the end the vehicle faces: a bus does not turn on the spot.
    const Vec3 sa = m_nodes[static_cast<size_t>(se.a)];
    const Vec3 sb = m_nodes[static_cast<size_t>(se.b)];
    const bool towardsB = glm::dot(Vec2(heading.x, heading.z), Vec2(sb.x - sa.x, sb.z - sa.z)) >= 0.0f;
    const int exitNode = towardsB ? se.b : se.a;
    const int entryFrom = towardsB ? se.a : se.b;
    const float along = (towardsB ? s->t : 1.0f - s->t) * se.length;

    std::vector<PathPoint> pts{{from}};
    if (s->edge == g->edge) {
        const float goalAlong = (towardsB ? g->t : 1.0f - g->t) * se.length;
        if (goalAlong >= along) {
            pts.push_back({lanePoint(s->edge, entryFrom, goalAlong)});
            pts.push_back({to});
            return pts;
        }
    }

    // Arrive on the goal road from whichever of its ends makes the trip shorter, with no U-turn: not
    // back along the start road, and not onto the goal road at the end just reached along it.
    std::vector<int> nodes;
    int goalEnd = -1;
    float bestCost = std::numeric_limits<float>::max();
    for (const int end : {ge.a, ge.b}) {
        std::vector<int> p = shortestNodePath(exitNode, end, s->edge);
        if (p.empty()) continue;
        if (p.size() == 1 && g->edge == s->edge) continue;
        if (p.size() >= 2) {
            const int prevNode = p[p.size() - 2];
            if ((ge.a == prevNode && ge.b == end) || (ge.b == prevNode && ge.a == end)) continue;
        }
        float cost = (end == ge.a ? g->t : 1.0f - g->t) * ge.length;
        for (size_t i = 1; i < p.size(); ++i) cost += flat(m_nodes[static_cast<size_t>(p[i - 1])], m_nodes[static_cast<size_t>(p[i])]);
        if (cost < bestCost) {
            bestCost = cost;
            nodes = std::move(p);
            goalEnd = end;
        }
    }
    if (goalEnd < 0) return std::nullopt;

    struct Leg {
        int edge;
        int fromNode;
    };
    std::vector<Leg> legs{{s->edge, entryFrom}};
    for (size_t i = 1; i < nodes.size(); ++i) {
        for (int ei : m_adjacent[static_cast<size_t>(nodes[i - 1])]) {
            const Edge& e = m_edges[static_cast<size_t>(ei)];
            const int other = e.a == nodes[i - 1] ? e.b : e.a;
            if (other == nodes[i]) {
                legs.push_back({ei, nodes[i - 1]});
                break;
            }
        }
    }
    legs.push_back({g->edge, goalEnd});

    // Each leg's lane from just after the junction it leaves to just before the next one, so the line
    // cuts each corner on a short curve.
    // A gentle bend of the road (not a turn at a junction) is cut on a shorter curve: the long one
    // would cross into the oncoming lane.
    auto legDir = [&](size_t i) {
        const Edge& e = m_edges[static_cast<size_t>(legs[i].edge)];
        const int toNode = legs[i].fromNode == e.a ? e.b : e.a;
        const Vec3 d = m_nodes[static_cast<size_t>(toNode)] - m_nodes[static_cast<size_t>(legs[i].fromNode)];
        return glm::normalize(Vec3(d.x, 0.0f, d.z));
    };
    auto setbackAt = [&](size_t i) { // at the junction between legs i and i + 1
        const float turn = std::abs(glm::dot(legDir(i), legDir(i + 1)));
        return turn > 0.5f && turn < 0.999f ? kBendSetback : kCornerSetback;
    };
    // Where the line along leg i begins and ends (metres along it): set back from the junctions.
    const auto legBegin = [&](size_t i) {
        return i == 0 ? along : std::min(setbackAt(i - 1), m_edges[static_cast<size_t>(legs[i].edge)].length * 0.4f);
    };
    const auto legEnd = [&](size_t i) {
        const Edge& e = m_edges[static_cast<size_t>(legs[i].edge)];
        return i + 1 == legs.size() ? (legs[i].fromNode == ge.a ? g->t : 1.0f - g->t) * ge.length
                                    : e.length - std::min(setbackAt(i), e.length * 0.4f);
    };
    // A right turn at the junction after leg i as an arc of `turnRadius` from the lane into the new
    // lane (a little towards its kerb): where the arc leaves the lane (metres along leg i), where it
    // ends (metres along leg i + 1) and its points. Nothing where the turn is a bend, or the legs are
    // too short for the arc.
    struct Arc {
        float leave = 0.0f, reach = 0.0f;
        std::vector<Vec3> points;
    };
    const auto arcAfter = [&](size_t i) -> std::optional<Arc> {
        if (turnRadius <= 0.0f || i + 1 >= legs.size()) return std::nullopt;
        const Vec3 d1 = legDir(i), d2 = legDir(i + 1);
        if (glm::dot(d2, rightOf(d1)) <= 0.5f || glm::dot(d1, d2) > 0.5f) return std::nullopt;
        const Vec3 node = m_nodes[static_cast<size_t>(legs[i + 1].fromNode)];
        const Vec3 a = lanePoint(legs[i].edge, legs[i].fromNode, 0.0f);
        const Vec3 b = lanePoint(legs[i + 1].edge, legs[i + 1].fromNode, 0.0f) + rightOf(d2) * kRightTurnInset;
        // Where the two lines cross: a + d1 * s = b + d2 * u.
        const float cross = d1.x * d2.z - d1.z * d2.x;
        if (std::abs(cross) < 1e-3f) return std::nullopt;
        const Vec3 ab = b - a;
        const float s = (ab.x * d2.z - ab.z * d2.x) / cross;
        const Vec3 meet = a + d1 * s;
        const float turn = std::acos(std::clamp(glm::dot(d1, d2), -1.0f, 1.0f));
        const float tangent = turnRadius * std::tan(turn * 0.5f);
        Arc arc;
        arc.leave = s - tangent;
        arc.reach = glm::dot(meet - node, d2) + tangent;
        const float outLength = m_edges[static_cast<size_t>(legs[i + 1].edge)].length;
        const float inBegin = legBegin(i);
        // Only where the arc is wider than the corner drawn without it, and fits both legs.
        if (arc.leave >= legEnd(i) || arc.leave <= inBegin || arc.reach + kRightTurnSettle >= std::min(legEnd(i + 1), outLength * 0.6f))
            return std::nullopt;
        const Vec3 start = meet - d1 * tangent;
        const Vec3 centre = start + rightOf(d1) * turnRadius;
        const Vec3 r0 = start - centre;
        const int steps = std::max(2, static_cast<int>(std::ceil(turn * turnRadius / 1.5f)));
        for (int k = 0; k <= steps; ++k) {
            const float ang = turn * static_cast<float>(k) / static_cast<float>(steps);
            const float c = std::cos(ang), sn = std::sin(ang);
            arc.points.push_back(centre + Vec3(r0.x * c + r0.z * sn, 0.0f, -r0.x * sn + r0.z * c));
        }
        return arc;
    };
    std::optional<Arc> arcIn; // the arc into the current leg
    for (size_t i = 0; i < legs.size(); ++i) {
        const float begin = legBegin(i);
        const float end = legEnd(i);
        const std::optional<Arc> arcOut = arcAfter(i);
        const bool rightTurn = i > 0 && glm::dot(legDir(i), rightOf(legDir(i - 1))) > 0.5f;
        if (arcIn) {
            // The arc's points are in already: settle back into the lane, then on.
            pts.push_back({lanePoint(legs[i].edge, legs[i].fromNode, arcIn->reach + kRightTurnSettle)});
            const float to = arcOut ? arcOut->leave : end;
            if (to > arcIn->reach + kRightTurnSettle) pts.push_back({lanePoint(legs[i].edge, legs[i].fromNode, to)});
        } else if (rightTurn && end > begin + kRightTurnSettle) {
            // Out of a right turn a long vehicle runs wide towards the middle of the road: aim it a
            // little towards the kerb until it is straight again.
            pts.push_back({lanePoint(legs[i].edge, legs[i].fromNode, begin) + rightOf(legDir(i)) * kRightTurnInset});
            pts.push_back({lanePoint(legs[i].edge, legs[i].fromNode, begin + kRightTurnSettle)});
        } else {
            pts.push_back({lanePoint(legs[i].edge, legs[i].fromNode, begin)});
        }
        if (!arcIn && end > begin) pts.push_back({lanePoint(legs[i].edge, legs[i].fromNode, arcOut ? arcOut->leave : end)});
        if (arcOut)
            for (const Vec3& p : arcOut->points) pts.push_back({p});
        arcIn = arcOut;
    }
    pts.push_back({to});
    return pts;
}

} // namespace hh
