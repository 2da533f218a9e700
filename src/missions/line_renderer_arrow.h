// LineRendererArrow: the guide line of a pick-and-drop machine, from its claw to the place where the
// load (or the marker) stood when it was made the target. The line does not follow a target that moves
// afterwards: it shows where to go, not where the thing is.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace hh {

class LineRenderer;

class LineRendererArrow : public Component {
public:
    LineRendererArrow();

    /// The line's start: the claw.
    Ref<Transform> hook;
    /// The target.
    Ref<Transform> objectToPick;
    bool isToDraw = false;

    /// Sets the target, and draws the line from now on.
    void startDrawing(Transform& target);
    /// Stops drawing; the line goes 0.2 s later unless drawing starts again meanwhile.
    void stopDrawing();
    /// A new target; its position is taken now.
    void ChangeTarget(Transform& target);

    Vec3 targetPoint() const { return toPoint; }
    LineRenderer* lineRenderer() const { return cachedLineRenderer; }

    void start() override;
    void update() override;

private:
    void disableLineRenderer();

    Vec3 toPoint{0.0f};
    LineRenderer* cachedLineRenderer = nullptr; // on this object
};

} // namespace hh
