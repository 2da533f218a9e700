// PathFollower: moves its object along a SplinePath at a speed in metres per second, forwards or
// backwards, beside the centre line by a lateral and vertical offset, facing where it goes. It tells
// listeners which junction nodes it passed after each move, and what to do at an end is a setting.
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/paths/spline_path.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace hh {

class PathNode;

enum class PathDirection { Forward = 1, Backward = -1 };
const char* directionName(PathDirection d);
inline PathDirection opposite(PathDirection d) { return d == PathDirection::Forward ? PathDirection::Backward : PathDirection::Forward; }

class PathFollower : public Component {
public:
    enum class EndBehaviour {
        Stop,    // stays at the end
        Loop,    // starts again from the other end
        TurnBack // turns round onto the other side of the road (direction and lateral offset flip)
    };
    /// Lateral (x, to the right of the direction of travel along the spline's forwards) and vertical
    /// (y) offset from the centre line, metres.
    struct Placement {
        Vec2 offset{0.0f};
    };
    struct NodePass {
        PathNode* node = nullptr;
        int pointIndex = 0;
    };
    using NodeListener = std::function<void(const std::vector<NodePass>&)>;

    EndBehaviour endBehaviour = EndBehaviour::Stop;
    /// A turn back is driven round half a circle from the lane it came by into the other (rather than
    /// made on the spot), the follower holding its place at the end meanwhile.
    bool turnBackOnCurve = false;
    /// The part of the spline the follower uses, as spline percents; its own percent runs 0..1 over it.
    double clipFrom = 0.0, clipTo = 1.0;
    /// The percent at which it started (set by the scene's set-up).
    double startPosition = 0.0;
    /// Invoked when it reaches an end of its range.
    CallbackList onEndReached;

    SplinePath* spline() const { return m_spline.get(); }
    /// Puts it on another spline and places it at once at its current percent.
    void setSpline(SplinePath* spline);
    float speed() const { return m_speed; }
    void setSpeed(float metresPerSecond) { m_speed = metresPerSecond > 0.0f ? metresPerSecond : 0.0f; }
    PathDirection direction() const { return m_direction; }
    void setDirection(PathDirection d) { m_direction = d; }
    const Placement& placement() const { return m_placement; }
    void setPlacement(const Placement& p);

    /// Current position as a percent of its clipped range (0 to 1).
    double percent() const { return m_percent; }
    /// Places it at a percent of its clipped range without reporting nodes or ends.
    void setPercent(double percent);
    double clipPercent(double splinePercent) const;
    double unclipPercent(double clippedPercent) const;
    /// The clipped percent reached by moving `distance` metres from clipped percent `from` in `dir`.
    double travel(double from, float distance, PathDirection dir) const;

    /// Heard after every move that passed junction nodes; returns an id for removeNodeListener.
    int addNodeListener(NodeListener fn);
    void removeNodeListener(int id);

    /// Moves by `distance` metres in its direction (what every frame does with speed × time).
    void move(float distance);
    /// Puts the object where the percent says.
    void place();
    /// Where the object would be at a clipped percent, beside the centre line by its placement; with
    /// `ahead`, also the spline's forward direction there.
    Vec3 positionAt(double clippedPercent, Vec3* ahead = nullptr) const;

    /// Draws the next `metres` of travel on a smooth curve from a pose (where the object stood, facing
    /// `heading`, before its caller put the follower on another line) into the follower's own line, so
    /// that a car taking another street turns onto it rather than jumping across. Setting the spline,
    /// placement or percent again, or reaching an end, ends the curve at once.
    /// With `holdPlace`, the follower's place on its line waits where it is until the curve, which
    /// ends there, has been driven.
    void blendFrom(const Vec3& position, const Vec3& heading, float metres, bool holdPlace = false);
    /// On such a curve still.
    bool blending() const { return m_blend.length > 0.0f; }
    /// Where such a curve joins the line, and the line's way there.
    Vec3 blendEnd(Vec3* heading = nullptr) const {
        if (heading) *heading = m_blend.toHeading;
        return m_blend.to;
    }

    void update() override;

private:
    /// The same, the look-up starting from `hint` and leaving where it landed there.
    Vec3 positionAt(double clippedPercent, Vec3* ahead, int& hint) const;

    struct Blend {
        Vec3 from{0.0f}, fromHeading{0.0f}; // where the curve starts, and its way there
        Vec3 to{0.0f}, toHeading{0.0f};     // where it joins the line, and the line's way there
        float length = 0.0f;                // metres of travel it takes; 0 when there is none
        float done = 0.0f;
        float handle = 0.0f; // metres from each end to its control point
        bool holds = false;  // the follower's place waits at the curve's end
    };
    void endBlend() { m_blend.length = 0.0f; }

    Ref<SplinePath> m_spline;
    Blend m_blend;
    int m_sampleHint = -1; // where the follower's last placing landed along the spline
    float m_speed = 0.0f;
    PathDirection m_direction = PathDirection::Forward;
    Placement m_placement;
    double m_percent = 0.0;
    std::vector<std::pair<int, NodeListener>> m_listeners;
    int m_nextListener = 1;
    std::vector<NodePass> m_passed; // reused: no allocation per frame
};

} // namespace hh
