/*
 * Turns control points into a table of samples, with a direction for each step and a running
 * distance at every sample, which the look-ups then read in place of the curve. Setting the points
 * rebuilds the table; evaluating turns a percent into metres, finds the sample at or before it and
 * blends linearly to the next. Junction nodes store a percent worked out from the same table, so
 * the points have to be set before nodes are added.
 */
#include "platform/paths/spline_path.h"

#include "platform/core/scene_object.h"
#include "platform/paths/path_node.h"

#include <algorithm>
#include <cmath>

namespace hh {
namespace {

// Centripetal Catmull-Rom (alpha 0.5) between p1 and p2, Barry and Goldman's pyramid.
Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float u) {
    // Knots are spaced by the square root of the distance, with a small floor: two points in the
    // same place would otherwise share a knot and the divisions below would be by zero.
    auto knot = [](float t, const Vec3& a, const Vec3& b) {
        const float d = std::sqrt(glm::length(b - a));
        return t + std::max(d, 1e-4f);
    };
    const float t0 = 0.0f, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    const float t = t1 + (t2 - t1) * u;
    const Vec3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
    const Vec3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
    const Vec3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
    const Vec3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
    const Vec3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
    return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

} // namespace

void SplinePath::setPoints(std::vector<Vec3> points) {
    m_points = std::move(points);
    measure();
}

void SplinePath::measure() {
    m_samples.clear();
    m_directions.clear();
    m_distances.clear();
    m_length = 0.0f;
    const int n = pointCount();
    if (n == 0) return;
    // The start adds a sample but no step, so three points give 33 samples and 32 directions, and
    // a single point gives one sample and no direction.
    m_samples.push_back(m_points[0]);
    m_distances.push_back(0.0f);
    for (int i = 0; i + 1 < n; ++i) {
        const Vec3& p1 = m_points[static_cast<size_t>(i)];
        const Vec3& p2 = m_points[static_cast<size_t>(i + 1)];
        // The ends are mirrored so the curve starts and ends heading at its neighbour.
        const Vec3 p0 = i > 0 ? m_points[static_cast<size_t>(i - 1)] : p1 * 2.0f - p2;
        const Vec3 p3 = i + 2 < n ? m_points[static_cast<size_t>(i + 2)] : p2 * 2.0f - p1;
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            // Each segment ends on its control point exactly, so point i is sample i *
            // kSamplesPerSegment, which percentOfPoint relies on.
            const Vec3 p = k == kSamplesPerSegment
                               ? p2
                               : catmullRom(p0, p1, p2, p3, static_cast<float>(k) / kSamplesPerSegment);
            const Vec3 step = p - m_samples.back();
            const float len = glm::length(step);
            m_length += len;
            // A step too short to normalise takes kForward, which avoids dividing by zero.
            m_directions.push_back(len > 1e-6f ? step / len : kForward);
            m_samples.push_back(p);
            m_distances.push_back(m_length);
        }
    }
}

int SplinePath::sampleAt(float distance, int* hint) const {
    // The highest index that still has a sample after it, since evaluate reads i + 1; the very end
    // of the path is this sample with a full blend.
    const int last = std::max(0, static_cast<int>(m_distances.size()) - 2);
    if (hint && *hint >= 0 && *hint <= last) {
        // A follower moves a few samples a frame at most: a short walk from where it was last finds
        // the sample the search would (the last at or before the distance), or gives way to it.
        int i = *hint;
        for (int step = 0; step < 4 && i < last && m_distances[static_cast<size_t>(i + 1)] <= distance; ++step) ++i;
        for (int step = 0; step < 4 && i > 0 && m_distances[static_cast<size_t>(i)] > distance; ++step) --i;
        const bool atOrBefore = i == 0 || m_distances[static_cast<size_t>(i)] <= distance;
        const bool lastSuch = i == last || m_distances[static_cast<size_t>(i + 1)] > distance;
        if (atOrBefore && lastSuch) return *hint = i;
    }
    // With distances 0, 2, 2, 5 and a distance of 2 the search stops at index 3, so the result is
    // 2, the later of the equal pair.
    auto it = std::upper_bound(m_distances.begin(), m_distances.end(), distance);
    const int i = std::clamp(static_cast<int>(it - m_distances.begin()) - 1, 0, last);
    if (hint) *hint = i;
    return i;
}

Vec3 SplinePath::evaluate(double percent) const { return evaluate(percent, nullptr); }

Vec3 SplinePath::evaluate(double percent, Vec3* direction, int* hint) const {
    if (direction) *direction = kForward;
    if (m_samples.empty()) return transform().position();
    if (m_samples.size() == 1) return m_samples.front();
    const float d = static_cast<float>(std::clamp(percent, 0.0, 1.0)) * m_length;
    const int i = sampleAt(d, hint);
    if (direction) *direction = m_directions[static_cast<size_t>(i)];
    if (m_length <= 0.0f) return m_samples.front();
    const float span = m_distances[static_cast<size_t>(i + 1)] - m_distances[static_cast<size_t>(i)];
    const float u = span > 0.0f ? (d - m_distances[static_cast<size_t>(i)]) / span : 0.0f;
    return glm::mix(m_samples[static_cast<size_t>(i)], m_samples[static_cast<size_t>(i + 1)], std::clamp(u, 0.0f, 1.0f));
}

Vec3 SplinePath::direction(double percent) const {
    Vec3 forward;
    evaluate(percent, &forward);
    return forward;
}

double SplinePath::percentOfPoint(int index) const {
    if (pointCount() < 2 || m_length <= 0.0f) return 0.0;
    const int i = std::clamp(index, 0, pointCount() - 1);
    return static_cast<double>(m_distances[static_cast<size_t>(i * kSamplesPerSegment)]) / m_length;
}

float SplinePath::lengthBetween(double from, double to) const {
    return static_cast<float>(std::abs(std::clamp(to, 0.0, 1.0) - std::clamp(from, 0.0, 1.0))) * m_length;
}

double SplinePath::travel(double from, float distance, int dir) const {
    if (m_length <= 0.0f) return from;
    // On a 200 m path, 30 m backwards from 0.5 gives 0.5 - 0.15 = 0.35.
    return std::clamp(from + static_cast<double>(dir) * static_cast<double>(distance) / m_length, 0.0, 1.0);
}

void SplinePath::addNode(PathNode& node, int pointIndex) {
    NodeAt at{Ref<PathNode>(node), pointIndex, percentOfPoint(pointIndex)};
    // Inserting after equal percents keeps nodes at one place in the order they were added.
    auto it = std::upper_bound(m_nodes.begin(), m_nodes.end(), at.percent,
                               [](double p, const NodeAt& n) { return p < n.percent; });
    m_nodes.insert(it, std::move(at));
}

} // namespace hh
