#include "platform/paths/path_follower.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/paths/path_node.h"

#include <algorithm>
#include <cmath>

namespace hh {

const char* directionName(PathDirection d) { return d == PathDirection::Forward ? "Forward" : "Backward"; }

void PathFollower::setSpline(SplinePath* spline) {
    endBlend();
    m_spline = Ref<SplinePath>(spline);
    m_sampleHint = -1;
    place();
}

void PathFollower::setPlacement(const Placement& p) {
    endBlend();
    m_placement = p;
    place();
}

void PathFollower::setPercent(double percent) {
    endBlend();
    m_percent = std::clamp(percent, 0.0, 1.0);
    place();
}

double PathFollower::clipPercent(double splinePercent) const {
    const double span = clipTo - clipFrom;
    return span > 0.0 ? std::clamp((splinePercent - clipFrom) / span, 0.0, 1.0) : 0.0;
}

double PathFollower::unclipPercent(double clippedPercent) const { return clipFrom + clippedPercent * (clipTo - clipFrom); }

double PathFollower::travel(double from, float distance, PathDirection dir) const {
    const SplinePath* s = m_spline.get();
    if (!s) return from;
    return clipPercent(s->travel(unclipPercent(from), distance, static_cast<int>(dir)));
}

int PathFollower::addNodeListener(NodeListener fn) {
    const int id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(fn));
    return id;
}

void PathFollower::removeNodeListener(int id) {
    std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

Vec3 PathFollower::positionAt(double clippedPercent, Vec3* ahead) const {
    // Looked up from where the follower is, without moving that: a look ahead is not where the next
    // frame's move lands.
    int hint = m_sampleHint;
    return positionAt(clippedPercent, ahead, hint);
}

Vec3 PathFollower::positionAt(double clippedPercent, Vec3* ahead, int& hint) const {
    const SplinePath* s = m_spline.get();
    if (!s) return transform().position();
    Vec3 forward;
    const Vec3 centre = s->evaluate(unclipPercent(clippedPercent), &forward, &hint);
    if (ahead) *ahead = forward;
    const Vec3 right = glm::normalize(Vec3(forward.z, 0.0f, -forward.x) + Vec3(1e-9f, 0.0f, 0.0f));
    return centre + right * m_placement.offset.x + kUp * m_placement.offset.y;
}

void PathFollower::blendFrom(const Vec3& position, const Vec3& heading, float metres, bool holdPlace) {
    const SplinePath* s = m_spline.get();
    if (!s || s->pointCount() < 2 || metres <= 0.0f || glm::length(heading) < 1e-4f) return;
    Blend b;
    b.from = position;
    b.fromHeading = glm::normalize(heading);
    b.to = positionAt(holdPlace ? m_percent : travel(m_percent, metres, m_direction), &b.toHeading);
    if (m_direction == PathDirection::Backward) b.toHeading = -b.toHeading;
    b.length = metres;
    b.holds = holdPlace;
    // The handles of a cubic that keeps close to a circular arc turning through the angle between
    // the two ways: (2/3) tan(a/4) / sin(a/2) of the chord; a third for no turn (a lane change), 0.39
    // for a right angle, two thirds for a half circle.
    const float angle = std::acos(std::clamp(glm::dot(b.fromHeading, b.toHeading), -1.0f, 1.0f));
    const float share = angle < 1e-3f ? 1.0f / 3.0f : (2.0f / 3.0f) * std::tan(angle / 4.0f) / std::sin(angle / 2.0f);
    b.handle = share * glm::length(b.to - b.from);
    m_blend = b;
    place();
}

void PathFollower::place() {
    const SplinePath* s = m_spline.get();
    if (!s || s->pointCount() < 2) return;
    if (blending()) {
        // A cubic from the start pose to the joining one, its handles along the two ways.
        const Blend& b = m_blend;
        const float t = std::clamp(b.done / b.length, 0.0f, 1.0f), u = 1.0f - t;
        const Vec3 p1 = b.from + b.fromHeading * b.handle, p2 = b.to - b.toHeading * b.handle;
        const Vec3 pos = u * u * u * b.from + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * b.to;
        Vec3 way = 3.0f * u * u * (p1 - b.from) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (b.to - p2);
        if (glm::length(way) < 1e-4f) way = t < 0.5f ? b.fromHeading : b.toHeading;
        transform().setPositionAndRotation(pos, lookRotation(way));
        return;
    }
    Vec3 ahead;
    const Vec3 pos = positionAt(m_percent, &ahead, m_sampleHint);
    if (m_direction == PathDirection::Backward) ahead = -ahead;
    transform().setPositionAndRotation(pos, lookRotation(ahead));
}

void PathFollower::move(float distance) {
    SplinePath* s = m_spline.get();
    if (!s || s->length() <= 0.0f || distance <= 0.0f) return;
    if (blending() && m_blend.holds) {
        // Round the curve first; the follower's place on its line waits for the object to get there.
        m_blend.done += distance;
        if (m_blend.done < m_blend.length) {
            place();
            return;
        }
        distance = m_blend.done - m_blend.length;
        endBlend();
        if (distance <= 0.0f) {
            place();
            return;
        }
    }
    const double before = unclipPercent(m_percent);
    const int dir = static_cast<int>(m_direction);
    double after = s->travel(before, distance, dir);
    const double lo = clipFrom, hi = clipTo;
    bool ended = false;
    if (dir > 0 && after >= hi) {
        after = hi;
        ended = true;
    } else if (dir < 0 && after <= lo) {
        after = lo;
        ended = true;
    }
    m_passed.clear();
    for (const auto& n : s->nodes()) {
        const bool passed = dir > 0 ? (n.percent > before && n.percent <= after) : (n.percent < before && n.percent >= after);
        if (passed && n.node) m_passed.push_back({n.node.get(), n.pointIndex});
    }
    if (dir < 0) std::reverse(m_passed.begin(), m_passed.end());
    m_percent = clipPercent(after);
    if (blending()) {
        m_blend.done += distance;
        if (m_blend.done >= m_blend.length || ended) endBlend();
    }
    if (ended) {
        switch (endBehaviour) {
        case EndBehaviour::Stop: break;
        case EndBehaviour::Loop: m_percent = dir > 0 ? 0.0 : 1.0; break;
        case EndBehaviour::TurnBack: {
            // Where the end is on the lane it came by, and the way it came: the curve round starts there.
            Vec3 way;
            const Vec3 end = positionAt(m_percent, &way, m_sampleHint);
            m_direction = opposite(m_direction);
            m_placement.offset.x = -m_placement.offset.x;
            // Half a circle from one lane into the other, the follower waiting at the end meanwhile.
            const float across = std::abs(m_placement.offset.x);
            if (turnBackOnCurve && across > 0.1f) blendFrom(end, dir > 0 ? way : -way, glm::pi<float>() * across, true);
            break;
        }
        }
    }
    place();
    if (!m_passed.empty() && !m_listeners.empty()) {
        // A listener may switch the spline or remove itself: work on copies.
        const std::vector<NodePass> passed = m_passed;
        const auto listeners = m_listeners;
        for (const auto& [id, fn] : listeners) fn(passed);
    }
    if (ended) onEndReached.invoke();
}

void PathFollower::update() {
    if (m_speed > 0.0f) move(m_speed * engine().time().deltaTime());
}

} // namespace hh
